/*
 * Fills numbered placeholders in the report's fixed wordings and reads a language from its short
 * name. Both Words overloads here look a text up and pass it through Filled, so the placeholder
 * rules live in one place.
 */
#include "sheets/report_words.h"

#include "sheets/cell_text.h"

namespace radon {

std::string Filled(std::string_view sentence, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(sentence.size());
    for (std::size_t at = 0; at < sentence.size(); ++at) {
        // One digit from 1 to 9 only: "{0}" and "{10}" stay as written, as does "{2}" when one
        // value is given.
        const bool placeholder = sentence[at] == '{' && at + 2 < sentence.size() &&
                                 sentence[at + 1] >= '1' && sentence[at + 1] <= '9' &&
                                 sentence[at + 2] == '}';
        const auto index = placeholder ? static_cast<std::size_t>(sentence[at + 1] - '1') : 0;
        if (placeholder && index < values.size()) {
            text += *(values.begin() + index);
            // With the loop's own step this passes all three characters; inserted text is never
            // scanned again, so a value containing "{1}" stays literal.
            at += 2;
        } else {
            text += sentence[at];
        }
    }
    return text;
}

std::string Words(ReportWord word, std::initializer_list<std::string_view> values) {
    return Filled(Words(word), values);
}

std::string Words(ReportWord word, ReportLanguage language,
                  std::initializer_list<std::string_view> values) {
    return Filled(Words(word, language), values);
}

std::optional<ReportLanguage> ReportLanguageNamed(std::string_view name) {
    std::string lower;
    // Lowers ASCII letters only, independent of the locale: "DE" gives German, "deu" or an empty
    // name nullopt.
    for (const char character : TrimmedCell(name)) {
        lower += static_cast<char>(character >= 'A' && character <= 'Z' ? character - 'A' + 'a'
                                                                        : character);
    }
    if (lower == "en") return ReportLanguage::English;
    if (lower == "de") return ReportLanguage::German;
    return std::nullopt;
}

}  // namespace radon
