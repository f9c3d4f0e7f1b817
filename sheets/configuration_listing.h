#pragma once

#include <string>

#include "configuration/configuration_record.h"

namespace radon {

// The header and one row of the `show` listing of configuration files, as
// CSV: the file name, the two volumes, the correction and the description as
// OPEN shows them (TextsFromRecord, "." as separator), or the name and why the
// file cannot be read.
std::string ConfigurationListingHeader();
std::string ConfigurationListingRow(const std::string& name, const TConfigurationRecord& record);
std::string ConfigurationListingFailure(const std::string& name, const std::string& message);

}  // namespace radon
