// Number text beside the standard library's conversions on the same inputs:
// TextToNumber beside std::from_chars on typical field texts, NumberToText
// beside std::to_chars(value, scientific, 17) on typical results, Exp beside
// std::exp on the arguments sheets give it, and one whole Calculate. Prints
// the time ratios after the usual table.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "arithmetic/extended.h"
#include "arithmetic/number_text.h"
#include "calculation/calculation.h"

namespace {

const std::vector<std::string> FieldTexts = {"100",   "130",   "22",        "1",     "0",
                                             "2000",  "100.5", "0.987",     "-12.5", "1.5E3",
                                             "3.650", "1.541", "1234.5678", "  42 ", "0.001"};
const std::vector<double> Results = {1.5414702105716838, 3.65,  0.0,       -0.0006, 100.5, 0.987,
                                     1.2345678e7,        1.825, 1234.5678, 42.0};

void TextToNumberBench(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : FieldTexts) {
            benchmark::DoNotOptimize(radon::TextToNumber(text, '.'));
        }
    }
}
BENCHMARK(TextToNumberBench);

void FromCharsBench(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : FieldTexts) {
            // from_chars takes no surrounding spaces: give it the number alone.
            const std::size_t first = text.find_first_not_of(' ');
            long double value = 0;
            std::from_chars(text.data() + first, text.data() + text.size(), value);
            benchmark::DoNotOptimize(value);
        }
    }
}
BENCHMARK(FromCharsBench);

void NumberToTextBench(benchmark::State& state) {
    for (auto _ : state) {
        for (const double value : Results) {
            benchmark::DoNotOptimize(radon::NumberToText(value, 7, 3, '.'));
        }
    }
}
BENCHMARK(NumberToTextBench);

void ToCharsBench(benchmark::State& state) {
    for (auto _ : state) {
        for (const double value : Results) {
            char buffer[40];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                              std::chars_format::scientific, 17);
            benchmark::DoNotOptimize(std::string(buffer, result.ptr));
        }
    }
}
BENCHMARK(ToCharsBench);

// One whole CALCULATE on the start-up texts (with a concentration): five
// readings, e^x, the factor and the concentration, two written texts.
void CalculateBench(benchmark::State& state) {
    for (auto _ : state) {
        radon::CalculationTexts texts{"100", "130", "22", "1", "1000", "", ""};
        radon::Calculate(texts, '.');
        benchmark::DoNotOptimize(texts.waterConcentration);
    }
}
BENCHMARK(CalculateBench);

// e^x on the arguments a sheet gives it: -T/20 for water temperatures from
// 4 to 25 degrees and ln 2 dt / 330350.4 for decay times of one hour to a
// few days, beside the hardware's std::exp in double on the same values.
const std::vector<double> ExpArguments = {-0.2,  -0.55,        -0.6,      -0.875,      -1.1,
                                          -1.25, 0.0075540675, 0.0302162, 0.181297205, 0.36259441};

void ExpBench(benchmark::State& state) {
    std::vector<radon::Extended> arguments(ExpArguments.begin(), ExpArguments.end());
    for (auto _ : state) {
        for (const radon::Extended x : arguments) benchmark::DoNotOptimize(radon::Exp(x));
    }
}
BENCHMARK(ExpBench);

void StdExpBench(benchmark::State& state) {
    for (auto _ : state) {
        for (const double x : ExpArguments) {
            double value = x;
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(std::exp(value));
        }
    }
}
BENCHMARK(StdExpBench);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* ours, const char* baseline) {
        const double base = reporter.times[baseline];
        std::printf("%-18s / %-15s = %.2f\n", ours, baseline,
                    base > 0 ? reporter.times[ours] / base : 0.0);
    };
    std::printf("\nratios (aims: TextToNumber at most 1.00, NumberToText at most 2.00)\n");
    ratio("TextToNumberBench", "FromCharsBench");
    ratio("NumberToTextBench", "ToCharsBench");
    ratio("ExpBench", "StdExpBench");
    std::printf("ExpBench: %.0f ns for %zu calls\n", reporter.times["ExpBench"],
                ExpArguments.size());
    std::printf("CalculateBench: %.2f us (aim: under 1.6 us)\n",
                reporter.times["CalculateBench"] / 1000.0);
    benchmark::Shutdown();
    return 0;
}
