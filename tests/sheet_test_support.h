#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "configuration/configuration_record.h"

// The configuration source of a sheet that names no configuration file: a
// request for one fails the test.
inline radon::TConfigurationRecord NoConfigurations(const std::string& name) {
    ADD_FAILURE() << "no configuration expected, asked for " << name;
    return {};
}

// A cell of a results sheet by its line (the header is line 0) and its
// column's header name; the sheets this reads quote no cell.
inline std::string CellOf(const std::string& results, std::size_t line, const std::string& column) {
    std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
    for (const char c : results) {
        if (c == '\n') {
            lines.emplace_back(1);
        } else if (c == ',') {
            lines.back().emplace_back();
        } else {
            lines.back().back() += c;
        }
    }
    for (std::size_t at = 0; at < lines[0].size(); ++at) {
        if (lines[0][at] == column) return lines.at(line).at(at);
    }
    ADD_FAILURE() << "no column " << column;
    return {};
}
