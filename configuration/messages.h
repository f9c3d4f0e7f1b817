#pragma once

#include <cstddef>
#include <string>

#include "files/messages.h"

namespace radon {

// The texts of the configuration files' own failures and of the dialogs that
// save and open them, as the user reads them (German errors without the
// full stop the error report adds); the failures of the file operations
// themselves are the files layer's (files/messages.h).

// A description longer than a configuration file holds, refused at SAVE:
//   3, 255 -> "Die Beschreibung ist um 3 Zeichen zu lang; eine Konfiguration
//              speichert höchstens 255"
inline std::string DescriptionTooLongMessage(std::size_t excess, std::size_t capacity) {
    return "Die Beschreibung ist um " + std::to_string(excess) +
           " Zeichen zu lang; eine Konfiguration speichert höchstens " + std::to_string(capacity);
}

// The file dialogs' one filter, for SAVE and OPEN alike.
inline constexpr char ConfigurationFilter[] = "Configuration files (*.wsa)";

// The question SAVE asks before it replaces an existing file, and its caption.
inline constexpr char OverwriteCaption[] = "Save Configuration";
inline constexpr char OverwriteQuestion[] = "Configuration already exist, overwrite?";

}  // namespace radon
