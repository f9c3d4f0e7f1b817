#include "sheets/report_words.h"

namespace radon {

std::string Filled(std::string_view sentence, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(sentence.size());
    for (std::size_t at = 0; at < sentence.size(); ++at) {
        const bool placeholder = sentence[at] == '{' && at + 2 < sentence.size() &&
                                 sentence[at + 1] >= '1' && sentence[at + 1] <= '9' &&
                                 sentence[at + 2] == '}';
        const auto index = placeholder ? static_cast<std::size_t>(sentence[at + 1] - '1') : 0;
        if (placeholder && index < values.size()) {
            text += *(values.begin() + index);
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

}  // namespace radon
