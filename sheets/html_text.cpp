/*
 * Makes text fit for HTML or SVG in one pass over its bytes; Isolated escapes first, so the marks
 * it puts around the text stay intact.
 */
#include "sheets/html_text.h"

namespace radon {

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char character : text) {
        // Input is read once, so the & of a written entity is not escaped again. An apostrophe
        // passes unchanged: attributes need double quotes.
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

std::string Isolated(std::string_view text, bool html) {
    return html ? "<bdi>" + Escaped(text) + "</bdi>" : "\u2068" + Escaped(text) + "\u2069";
}

void Append(std::string& to, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) to += part;
}

}  // namespace radon
