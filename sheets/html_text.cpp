/*
 * Prepares text for output as HTML, as plain text with direction marks, or as a CSS string.
 * Isolated runs the text through BalancedDirections, then Escaped, and wraps the result in an
 * isolate. CssString is a separate route with its own escapes, put together by Append.
 */
#include "sheets/html_text.h"

#include <vector>

namespace radon {

namespace {

// The direction controls: three bytes of UTF-8 each, the first two those of
// their block, the last one below.
constexpr std::string_view EmbeddingBlock = "\xE2\x80";   // U+2000-U+203F
constexpr std::string_view IsolateBlock = "\xE2\x81";     // U+2040-U+207F
constexpr unsigned char LeftToRightEmbedding = 0xAA;      // U+202A
constexpr unsigned char RightToLeftEmbedding = 0xAB;      // U+202B
constexpr unsigned char PopDirectionalFormatting = 0xAC;  // U+202C
constexpr unsigned char LeftToRightOverride = 0xAD;       // U+202D
constexpr unsigned char RightToLeftOverride = 0xAE;       // U+202E
constexpr unsigned char LeftToRightIsolate = 0xA6;        // U+2066
constexpr unsigned char FirstStrongIsolate = 0xA8;        // U+2068
constexpr unsigned char PopDirectionalIsolate = 0xA9;     // U+2069
constexpr std::string_view PdfMark = "\u202C";
constexpr std::string_view PdiMark = "\u2069";

// Which closing mark an opened control needs: PdfMark for embeddings and overrides, PdiMark for
// isolates.
enum class Opened { Embedding, Isolate };

}  // namespace

// Keeps a stack of the controls still open, drops closers that match nothing in the text and adds
// those missing at the end. U+202E, "a", U+2069 becomes U+202E, "a", U+202C.
std::string BalancedDirections(std::string_view text) {
    std::string balanced;
    balanced.reserve(text.size());
    std::vector<Opened> open;
    // Stops at the innermost open isolate, or with an empty stack when there is none.
    const auto closeUntilIsolate = [&] {
        while (!open.empty() && open.back() == Opened::Embedding) {
            balanced += PdfMark;
            open.pop_back();
        }
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string_view block = text.substr(at, 2);
        // The length check comes first because the third byte is read below; a sequence cut short
        // at the end is copied byte by byte. Other characters of the two blocks, such as U+2019,
        // match no branch and are copied whole.
        if (at + 3 > text.size() || (block != EmbeddingBlock && block != IsolateBlock)) {
            balanced += text[at++];
            continue;
        }
        const auto last = static_cast<unsigned char>(text[at + 2]);
        const std::string_view mark = text.substr(at, 3);
        at += 3;
        if (block == EmbeddingBlock &&
            (last == LeftToRightEmbedding || last == RightToLeftEmbedding ||
             last == LeftToRightOverride || last == RightToLeftOverride)) {
            open.push_back(Opened::Embedding);
        } else if (block == EmbeddingBlock && last == PopDirectionalFormatting) {
            // Only an embedding of the text's own, inside the same isolate.
            if (open.empty() || open.back() != Opened::Embedding) continue;
            open.pop_back();
        } else if (block == IsolateBlock && last >= LeftToRightIsolate &&
                   last <= FirstStrongIsolate) {
            open.push_back(Opened::Isolate);
        } else if (block == IsolateBlock && last == PopDirectionalIsolate) {
            bool isolateOpen = false;
            // Looks through the whole stack, since embeddings may lie above the isolate that this
            // mark closes.
            for (const Opened opened : open) isolateOpen = isolateOpen || opened == Opened::Isolate;
            if (!isolateOpen) continue;  // it would close an isolate round the text
            // U+2068, U+202B, U+2069 gains a U+202C before its last mark. The search above found
            // an isolate, so one is left on top to pop.
            closeUntilIsolate();
            open.pop_back();
        }
        balanced += mark;
    }
    while (!open.empty()) {
        closeUntilIsolate();
        // The stack held only embeddings, or ended with them, so no isolate is left to close.
        if (open.empty()) break;
        balanced += PdiMark;
        open.pop_back();
    }
    return balanced;
}

// Each input byte is looked at once, so the "&" of an inserted entity is not escaped again.
std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

// `html` picks only the wrapper: the text is escaped either way. Balancing leaves nothing open
// inside, so the closing mark added here pairs with the opening one.
std::string Isolated(std::string_view text, bool html) {
    const std::string contained = Escaped(BalancedDirections(text));
    return html ? "<bdi>" + contained + "</bdi>" : "\u2068" + contained + "\u2069";
}

std::string CssString(std::string_view text) {
    std::string css = "\"";
    for (const char character : text) {
        // Unsigned, because a UTF-8 byte from 0x80 up could otherwise be negative and pass for a
        // control character.
        const auto code = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            Append(css, {"\\", std::string_view(&character, 1)});
        } else if (code < 0x20 || code == 0x7F || character == '<') {
            // A hex escape ends at its space, which the string does not keep.
            constexpr std::string_view Hex = "0123456789abcdef";
            // Two digits cover every byte that gets here: a line feed gives "\0a " and "<" gives
            // "\3c ". Without the space, a following "b" would be read as a third digit.
            Append(css, {"\\", Hex.substr(code >> 4, 1), Hex.substr(code & 0xF, 1), " "});
        } else {
            css += character;
        }
    }
    return css + "\"";
}

// No part may view `to` itself, whose buffer can move as it grows.
void Append(std::string& to, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) to += part;
}

}  // namespace radon
