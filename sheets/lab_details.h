#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace radon {

// Who issues a report: the details a lab writes on every report, kept once
// in a small text file of "Key: value" lines (UTF-8), for example
//   Name: Wasserlabor Musterstadt GmbH
//   Address: Brunnenweg 3
//   Address: 12345 Musterstadt
//   Accreditation: DAkkS D-PL-12345-01-00
// Keys in any case; an Address line may repeat, one line of the address
// each; blank lines and lines starting with "#" are skipped; a byte-order
// mark and CR LF line ends are read as well.
// A lab's file is a few lines; a front end reads no more than this of it.
inline constexpr std::size_t MaxLabFileBytes = std::size_t{64} << 10;

struct LabDetails {
    std::string name, address, accreditation;  // the address's lines joined by "\n"

    bool Empty() const { return name.empty() && address.empty() && accreditation.empty(); }
};

// Throws Exception, naming the line, for a line that is no "Key: value" or
// whose key is none of the three, and for a key other than Address given
// twice.
//   "Name: Labor\nAddress: Weg 1\nAddress: 12345 Stadt\n"
//     -> {"Labor", "Weg 1\n12345 Stadt", ""}
LabDetails ReadLabDetails(std::string_view text);

// A lab's file read through `nextPiece` (the next bytes, empty at the end),
// as every front end reads it: no more than MaxLabFileBytes, then
// ReadLabDetails. Throws Exception LabFileTooLongMessage for a longer file
// (a device that never ends is no lab's file), what ReadLabDetails throws,
// and whatever `nextPiece` throws.
LabDetails ReadLabFile(const std::function<std::string_view()>& nextPiece);

}  // namespace radon
