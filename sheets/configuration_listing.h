#pragma once

#include <string>

#include "configuration/configuration_record.h"

namespace radon {

// The header and one row of the `show` listing of configuration files, as
// CSV: the file name, the two volumes, the correction and the description as
// OPEN shows them (TextsFromRecord, "." as separator), or the name and why the
// file cannot be read. A record whose volumes or correction no water sample
// has (IsPlausibleConfiguration) is no configuration: ConfigurationListingRow
// throws Exception "Keine Konfigurationsdatei (Volumen oder Korrektur
// unmöglich)" for it, as a sheet's row says of it.
std::string ConfigurationListingHeader();
std::string ConfigurationListingRow(const std::string& name, const TConfigurationRecord& record);
std::string ConfigurationListingFailure(const std::string& name, const std::string& message);

}  // namespace radon
