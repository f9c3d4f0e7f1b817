#include "sheets/sheet_state.h"

namespace radon {

namespace {

// Radon is analysed within about four days of sampling; beyond that the
// radium-226 in the water grows radon in (C_Ra (D - 1) of apparent radon)
// and the decay factor levers every slip of the reading.
constexpr std::int64_t LongestHoldingSeconds = std::int64_t{96} * 3600;
// A water volume below this is more likely litres typed for millilitres.
constexpr double SmallestUsualWaterVolume = 10;  // ml
// Water warmer than this is no drinking water as sampled.
constexpr double WarmestUsualWaterTemperature = 40;  // °C

}  // namespace

std::vector<std::string> SheetEvaluator::State::RowWarnings(const RowCells& row,
                                                            const SampleResult& result,
                                                            bool evaluated) {
    // Every row's name counts as an earlier one for the rows after it, a
    // failed row's too; only the later rows are warned. A piece's rows
    // leave that to the merge, which has the rows before the piece.
    const std::string_view sample = row.text[SampleColumn];
    const bool repeated =
        !inPiece && !sampleNames.Add(sample, std::hash<std::string_view>{}(sample));
    std::vector<std::string> warnings;
    if (!evaluated) return warnings;  // its error says it
    const SampleReadings& inputs = row.inputs;
    if (inputs.sampledAt && inputs.analysedAt &&
        *inputs.analysedAt - *inputs.sampledAt > LongestHoldingSeconds) {
        warnings.emplace_back(LongHoldingWarning);
    }
    if (inputs.readings.waterVolume < SmallestUsualWaterVolume) {
        warnings.emplace_back(SmallWaterVolumeWarning);
    }
    if (inputs.readings.waterTemperature > WarmestUsualWaterTemperature) {
        warnings.emplace_back(WarmWaterWarning);
    }
    repeatedAt = warnings.size();
    if (repeated) warnings.push_back(RepeatedSampleWarning(row.text[SampleColumn]));
    if (result.decisionThreshold && !result.detectionLimit) {
        warnings.emplace_back(NoDetectionLimitWarning);
    }
    return warnings;
}

}  // namespace radon
