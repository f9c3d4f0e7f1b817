#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sheets/sheet_columns.h"

namespace radon {
namespace {

// The column table against what is written about it elsewhere: the sheet
// as the tests' fixtures write its required header, and the column lists of
// every document a user reads (a column added to the table and forgotten in
// one of them fails here, naming the document).

std::vector<std::string> RequiredNames() {
    std::vector<std::string> names;
    for (const SheetColumn& column : SheetColumns) {
        if (column.required) names.emplace_back(column.name);
    }
    return names;
}

std::set<std::string> OptionalNames() {
    std::set<std::string> names;
    for (const SheetColumn& column : SheetColumns) {
        if (!column.required) names.emplace(column.name);
    }
    return names;
}

TEST(ColumnTable, RequiresTheSixColumnsOfEverySheetInTheirOrder) {
    // The header every fixture of a minimal sheet starts with.
    EXPECT_EQ(RequiredNames(),
              (std::vector<std::string>{"sample", "water_volume_ml", "air_volume_ml", "correction",
                                        "water_temperature_c", "displayed_concentration_bq_m3"}));
}

TEST(ColumnTable, EachUncertaintyIsOfANumberAndNamedAfterIt) {
    for (const SheetColumn& column : SheetColumns) {
        if (column.reading != CellReading::Uncertainty) continue;
        ASSERT_NE(column.uncertaintyOf, NoColumn) << column.name;
        const SheetColumn& of = SheetColumns[column.uncertaintyOf];
        EXPECT_EQ(std::string(column.name), "u_" + std::string(of.name)) << column.name;
        EXPECT_EQ(std::string(column.unit), of.unit) << column.name;
    }
}

std::string SourceFile(const std::string& path) {
    std::ifstream file(std::string(RADON_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A document's text with each run of spaces and line breaks one space, so
// that a list is found wherever its lines are broken.
std::string Flowed(const std::string& text) {
    static const std::regex Spaces("[ \\t\\r\\n]+");
    return std::regex_replace(text, Spaces, " ");
}

// The text of `document` from `from` to `to` (both found, `to` after `from`).
std::string Between(const std::string& document, const std::string& from, const std::string& to,
                    const std::string& name) {
    const std::size_t begin = document.find(from);
    const std::size_t end = begin == std::string::npos ? begin : document.find(to, begin);
    if (end == std::string::npos) {
        ADD_FAILURE() << name << ": no \"" << from << "\" ... \"" << to << "\"";
        return {};
    }
    return document.substr(begin + from.size(), end - begin - from.size());
}

// Every name a document marks as code in `text` (by `pattern`, whose first
// group is the name) that reads as a column name: lower case, digits and
// underscores (a `.wsa` or a `TZ` is no column).
std::vector<std::string> MarkedNames(const std::string& text, const std::regex& pattern) {
    static const std::regex ColumnLike("[a-z][a-z0-9_]*");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
         match != std::sregex_iterator(); ++match) {
        const std::string name = (*match)[1].str();
        if (std::regex_match(name, ColumnLike)) names.push_back(name);
    }
    return names;
}

struct Document {
    const char* path;
    // Where its list of required columns starts and ends, and where the
    // optional ones end.
    const char *required, *optional, *end;
    const char* code;  // how it marks a name as code
};

TEST(ColumnTable, EveryDocumentListsTheTablesColumns) {
    const char* const backticks = "`([^`]+)`";
    const char* const codeTags = "<code>([^<]+)</code>";
    const char* const manItalics = " \\.IR? ([^ ]+)";
    const Document documents[] = {
        {"README.md", "needs the columns", "; it may add", "Any other column", backticks},
        {"cli/radon-in-water-cli.1", "Required:", " Optional:", "Every other column", manItalics},
        {"web/help.html", "<dt>Required</dt>", "</dd>", "<dt>Any other column</dt>", codeTags},
        {"web/samples.html", "<p class=\"required\">", "<p class=\"optional\">",
         "Other columns are carried", codeTags},
    };
    for (const Document& document : documents) {
        const std::string text = Flowed(SourceFile(document.path));
        ASSERT_FALSE(text.empty()) << document.path << " not found under " << RADON_SOURCE_DIR;
        const std::regex code(document.code);
        const std::string required =
            Between(text, document.required, document.optional, document.path);
        EXPECT_EQ(MarkedNames(required, code), RequiredNames()) << document.path;
        const std::string optional = Between(text, document.optional, document.end, document.path);
        const std::vector<std::string> names = MarkedNames(optional, code);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), OptionalNames())
            << document.path;
    }
}

// The header's contract in sheets/sample_sheet.h, in words: its required
// line names exactly the required columns, and its optional part every
// optional one.
TEST(ColumnTable, TheSheetsContractListsTheTablesColumns) {
    const std::string text = Flowed(SourceFile("sheets/sample_sheet.h"));
    ASSERT_FALSE(text.empty()) << "sheets/sample_sheet.h not found under " << RADON_SOURCE_DIR;
    const std::regex word("([a-z][a-z0-9_]*)");
    const std::string required = Between(text, "// required", "// optional", "sample_sheet.h");
    std::vector<std::string> names;
    for (const std::string& name : MarkedNames(required, word)) names.push_back(name);
    EXPECT_EQ(names, RequiredNames());
    const std::string optional =
        Between(text, "// optional", "// Every other column", "sample_sheet.h");
    const std::vector<std::string> words = MarkedNames(optional, word);
    const std::set<std::string> written(words.begin(), words.end());
    for (const std::string& name : OptionalNames()) {
        EXPECT_TRUE(written.count(name)) << name << " is not in sample_sheet.h's contract";
    }
    for (const std::string& name : written) {
        // A word with an underscore there is a column's name.
        if (name.find('_') != std::string::npos) {
            EXPECT_TRUE(OptionalNames().count(name)) << name << " is no optional column";
        }
    }
}

}  // namespace
}  // namespace radon
