/*
 * Builds a listing as separate CSV lines; the header, a readable file's row and a failure's row
 * each pass six cells in the same order, so a column added to one must be added to the other two.
 */
#include "sheets/configuration_listing.h"

#include "configuration/configuration_texts.h"
#include "sheets/csv_record.h"
#include "sheets/messages.h"
#include "sheets/plausibility.h"

namespace radon {

std::string ConfigurationListingHeader() {
    return CsvRecord(
        {"file", "water_volume_ml", "air_volume_ml", "correction", "description", "error"}, ',',
        "\n");
}

std::string ConfigurationListingRow(const std::string& name, const TConfigurationRecord& record) {
    if (!IsPlausibleConfiguration(record)) throw Exception(NotAConfigurationMessage);
    const ConfigurationTexts texts = TextsFromRecord(record, '.');
    return CsvRecord(
        {name, texts.WaterVolume, texts.AirVolume, texts.Correction, texts.Description, ""}, ',',
        "\n");
}

// The four empty cells keep the message in the sixth column, under "error", which a readable
// file's row leaves empty.
std::string ConfigurationListingFailure(const std::string& name, const std::string& message) {
    return CsvRecord({name, "", "", "", "", WithFullStop(message)}, ',', "\n");
}

}  // namespace radon
