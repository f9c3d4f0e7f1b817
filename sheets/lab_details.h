#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace radon {

// Who issues a report: the details a lab writes on every report, kept once
// in a small text file of "Key: value" lines, for example
//   Name: Wasserlabor Musterstadt GmbH
//   Address: Brunnenweg 3
//   Address: 12345 Musterstadt
//   Accreditation: DAkkS D-PL-12345-01-00
//   Method: DIN EN ISO 13164-3:2013 (Emanometrie)
// Keys in any case; an Address line may repeat, one line of the address
// each; blank lines and lines starting with "#" are skipped; CR LF line
// ends are read as well. The file is in whatever encoding the lab's editor
// saved it in: UTF-8, with or without a byte-order mark, or Windows-1252
// (Notepad's "ANSI" on a German Windows) when it is not valid UTF-8; the
// details are always UTF-8.
// A lab's file is a few lines; a front end reads no more than this of it.
inline constexpr std::size_t MaxLabFileBytes = std::size_t{64} << 10;

struct LabDetails {
    std::string name, address, accreditation;  // the address's lines joined by "\n"
    // The method the lab measures by, as its report names it: a standard or
    // the lab's own procedure.
    std::string method;

    bool Empty() const {
        return name.empty() && address.empty() && accreditation.empty() && method.empty();
    }
};

// Throws Exception, naming the line, for a line that is no "Key: value" or
// whose key is none of the four, and for a key other than Address given
// twice.
//   "Name: Labor\nAddress: Weg 1\nAddress: 12345 Stadt\n"
//     -> {"Labor", "Weg 1\n12345 Stadt", "", ""}
//   "Address: Bonn-S\xFCd\n" (Windows-1252) -> {"", "Bonn-S\u00FCd", "", ""}
LabDetails ReadLabDetails(std::string_view text);

// A lab's file read through `nextPiece` (the next bytes, empty at the end),
// as every front end reads it: no more than MaxLabFileBytes, then
// ReadLabDetails. Throws Exception LabFileTooLongMessage for a longer file
// (a device that never ends is no lab's file), what ReadLabDetails throws,
// and whatever `nextPiece` throws.
LabDetails ReadLabFile(const std::function<std::string_view()>& nextPiece);

}  // namespace radon
