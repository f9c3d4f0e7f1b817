#pragma once

#include <gtest/gtest.h>

#include <string>

#include "configuration/configuration_record.h"

// The configuration source of a sheet that names no configuration file: a
// request for one fails the test.
inline radon::TConfigurationRecord NoConfigurations(const std::string& name) {
    ADD_FAILURE() << "no configuration expected, asked for " << name;
    return {};
}
