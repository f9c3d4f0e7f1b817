#include "sheets/lab_details.h"

#include "arithmetic/errors.h"
#include "files/text_encoding.h"
#include "sheets/cell_text.h"
#include "sheets/messages.h"
#include "sheets/sheet_columns.h"

namespace radon {

namespace {

// The details of a file's lines, in UTF-8, naming a line by its number
// where it fails.
LabDetails ReadLabLines(std::string_view text) {
    LabDetails details;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = TrimmedCell(line);
        if (line.empty() || line.starts_with('#')) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            throw Exception(LabLineMessage(lineNumber, NoKeyValueMessage(line)));
        }
        const std::string key = LowerAscii(TrimmedCell(line.substr(0, colon)));
        const std::string value(TrimmedCell(line.substr(colon + 1)));
        // Name, Accreditation and Method once each: a second one is a slip,
        // not a second lab.
        const auto once = [&](std::string& field) {
            if (!field.empty()) {
                throw Exception(LabLineMessage(lineNumber, RepeatedLabKeyMessage(key)));
            }
            field = value;
        };
        if (key == "name") {
            once(details.name);
        } else if (key == "accreditation") {
            once(details.accreditation);
        } else if (key == "method") {
            once(details.method);
        } else if (key == "address") {
            if (!details.address.empty()) details.address += '\n';
            details.address += value;
        } else {
            throw Exception(LabLineMessage(
                lineNumber, UnknownLabKeyMessage(TrimmedCell(line.substr(0, colon)))));
        }
    }
    return details;
}

}  // namespace

LabDetails ReadLabDetails(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    // One editor saved the whole file, in one encoding: the file is read as
    // Windows-1252 when any of it is not UTF-8, never line by line. Bytes
    // that are valid UTF-8 are almost never meant as Windows-1252 (it would
    // take a letter such as "Ã" followed by a symbol from 0x80-0xBF), so
    // UTF-8 is tried first.
    if (IsUtf8(text)) return ReadLabLines(text);
    return ReadLabLines(Utf8FromWindows1252(text));
}

LabDetails ReadLabFile(const std::function<std::string_view()>& nextPiece) {
    std::string text;
    for (std::string_view piece = nextPiece(); !piece.empty(); piece = nextPiece()) {
        text += piece;
        // Checked after each piece, so a source without end stops here; exactly 65536 bytes still
        // pass.
        if (text.size() > MaxLabFileBytes) throw Exception(LabFileTooLongMessage);
    }
    return ReadLabDetails(text);
}

}  // namespace radon
