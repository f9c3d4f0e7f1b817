/*
 * Checks both directions between a configuration record and the texts of its edit fields. Opening
 * rounds the numbers for display, turns the description's line breaks into bare LF for the memo
 * and notes which break was stored; saving parses the fields and puts that break back. The later
 * tests cover typing and pasting: finding the inserted span, dropping characters the file cannot
 * hold, and cutting the rest so that the stored length stays within the capacity. That length
 * depends on the line break, which is why the break travels with the texts.
 */
#include "configuration/configuration_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "arithmetic/errors.h"
#include "expected_texts.h"
#include "test_support.h"

namespace radon {
namespace {

TEST(ConfigurationTexts, SaveReadsTheFieldsAsFullDoubles) {
    // Spaces around a number are accepted, and 0.987 must come back whole, not at the two decimals
    // the field shows on opening. With no line break named, each LF of the memo is stored as CR
    // LF.
    const TConfigurationRecord record =
        RecordFromTexts({"100.5", " 130 ", "0.987", "Brunnen Süd\nzweite Zeile\n"}, '.');
    EXPECT_EQ(record, (TConfigurationRecord{100.5, 130, 0.987, "Brunnen Süd\r\nzweite Zeile\r\n"}));
    EXPECT_EQ(RecordFromTexts({"1", "2", "3", "a\nb", LineBreak::Lf}, '.').Description, "a\nb");
    EXPECT_EQ(RecordFromTexts({"1,5", "2", "3", ""}, ',').WaterVolume, 1.5);
}

// The fields are read in order and the first bad one ends the save: with "abc", "x" and "y" the
// message names "abc" alone. "1.5" and "1,5" differ only in the separator, so the comma fails when
// the separator is a point.
TEST(ConfigurationTexts, SaveStopsAtTheFirstFieldThatIsNoNumber) {
    const struct {
        ConfigurationTexts texts;
        std::optional<std::string> message;  // none: no failure
    } rows[] = {
        {{"abc", "x", "y", ""}, expected::InvalidNumber("abc")},
        {{"1", "x", "y", ""}, expected::InvalidNumber("x")},
        {{"1", "2", "1.5", ""}, std::nullopt},
        {{"1", "2", "1,5", ""}, expected::InvalidNumber("1,5")},
    };
    for (const auto& row : rows) {
        if (!row.message) {
            EXPECT_NO_THROW(RecordFromTexts(row.texts, '.'));
            continue;
        }
        // Only EConvertError is caught. An exception of another type leaves the test body, and
        // GoogleTest reports that as a failure too.
        try {
            RecordFromTexts(row.texts, '.');
            ADD_FAILURE() << *row.message << ": nothing thrown";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), *row.message);
        }
    }
    // 1E400 is well formed, but the largest double is about 1.8E308, so the failure expected here
    // is an overflow, not an invalid number.
    EXPECT_THROW(RecordFromTexts({"1E400", "1", "1", ""}, '.'), EOverflow);
}

// The first two numbers are shown without decimals and the third with two. 100.5 becomes "101",
// where rounding half to even would give "100". Infinities and NaN get words without decimals.
// Saving the opened texts unedited would therefore store 101, not 100.5.
TEST(ConfigurationTexts, OpenWritesTheFieldPrecisions) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        TConfigurationRecord record;
        char separator;
        ConfigurationTexts texts;
    } rows[] = {
        {{100.5, 130, 0.987, "a\r\nb"}, '.', {"101", "130", "0.99", "a\nb"}},
        {{100.5, 130, 0.987, ""}, ',', {"101", "130", "0,99", ""}},
        {{1, 2, 1, ""}, '.', {"1", "2", "1.00", ""}},
        {{infinity, -infinity, std::nan(""), ""}, '.', {"INF", "-INF", "NAN", ""}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TextsFromRecord(row.record, row.separator), row.texts) << row.texts.WaterVolume;
    }
}

TEST(ConfigurationTexts, LineBreaksBetweenMemoAndFile) {
    // CR LF must be taken as one break before a lone CR or LF is: "\r\r\n\n" reads as CR, CR LF,
    // LF and gives three line feeds, not four.
    const struct {
        const char* description;  // as stored
        const char* memo;         // as shown
    } rows[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\nc", "a\nb\nc"},
        {"\r\r\n\n", "\n\n\n"},
        {"\xc2\xa0no-break", "\xc2\xa0no-break"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MemoTextFromDescription(row.description), row.memo) << row.description;
    }
    EXPECT_EQ(DescriptionFromMemoText("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(DescriptionFromMemoText("\n\n"), "\r\n\r\n");
    EXPECT_EQ(DescriptionFromMemoText("Süd"), "Süd");
}

// A loaded description keeps the line break it was written with when all its
// breaks agree, so an edit changes no line but the one edited.
TEST(ConfigurationTexts, ALoadedDescriptionKeepsItsLineBreaks) {
    // A description without a break, or with differing ones, falls back to CR LF. "\n\r" is no
    // pair but an LF followed by a CR, hence mixed, and is saved as two CR LF.
    const struct {
        const char* description;
        LineBreak lineBreak;
        const char* savedFromTheMemo;
    } rows[] = {
        {"", LineBreak::CrLf, ""},
        {"one line", LineBreak::CrLf, "one line"},
        {"a\r\nb\r\n", LineBreak::CrLf, "a\r\nb\r\n"},
        {"a\nb\n", LineBreak::Lf, "a\nb\n"},
        {"\n", LineBreak::Lf, "\n"},
        {"a\rb", LineBreak::Cr, "a\rb"},
        {"\r\r", LineBreak::Cr, "\r\r"},
        {"mixed\nb\r\n", LineBreak::CrLf, "mixed\r\nb\r\n"},
        {"mixed\rb\n", LineBreak::CrLf, "mixed\r\nb\r\n"},
        {"LF then CR\n\r", LineBreak::CrLf, "LF then CR\r\n\r\n"},
    };
    for (const auto& row : rows) {
        // The texts go back unedited, so any change in the description comes from the noted line
        // break.
        const ConfigurationTexts texts = TextsFromRecord({1, 2, 3, row.description}, '.');
        EXPECT_EQ(texts.DescriptionLineBreak, row.lineBreak) << row.savedFromTheMemo;
        EXPECT_EQ(RecordFromTexts(texts, '.').Description, row.savedFromTheMemo);
    }
    EXPECT_EQ(DescriptionFromMemoText("a\nb\n", LineBreak::Lf), "a\nb\n");
    EXPECT_EQ(DescriptionFromMemoText("a\nb\n", LineBreak::Cr), "a\rb\r");
}

TEST(ConfigurationTexts, StoredLengthCountsALineBreakTwo) {
    EXPECT_EQ(StoredDescriptionLength(""), 0U);
    EXPECT_EQ(StoredDescriptionLength("abc"), 3U);
    EXPECT_EQ(StoredDescriptionLength("a\nb"), 4U);
    // Characters count, not UTF-8 bytes: this text has 5 characters in 8 bytes.
    EXPECT_EQ(StoredDescriptionLength("Süd €"), 5U);
    EXPECT_EQ(StoredDescriptionLength("\xff"), 1U);  // malformed: one "?"
    // What a save stores is exactly that long.
    const std::string memo = "Tolvex (internal volume 130 ml)\nBubbler 100 ml\n";
    // size() counts bytes, so this comparison holds only for a memo in plain ASCII.
    EXPECT_EQ(StoredDescriptionLength(memo), DescriptionFromMemoText(memo).size());
    // A bare LF or CR is stored as one.
    EXPECT_EQ(StoredDescriptionLength("a\nb", LineBreak::Lf), 3U);
    EXPECT_EQ(StoredDescriptionLength("a\nb\n", LineBreak::Cr), 4U);
}

// The caret ends the span only when it lies inside the reported change: 0 to 300 with the caret at
// 255 gives 0 to 255. Outside it, the change stands as reported, so a caret at 3 cannot pull the
// end before the start at 10.
TEST(ConfigurationTexts, AnInsertionRunsFromTheChangeToTheCaret) {
    const struct {
        const char* name;
        std::size_t changeStart, changeEnd, caret;
        TextSpan span;
    } rows[] = {
        {"a paste", 252, 255, 255, {252, 255}},
        {"a change reported for the whole block", 0, 300, 255, {0, 255}},
        {"a deletion", 40, 40, 40, {40, 40}},
        {"a caret after the change", 10, 12, 40, {10, 12}},
        {"a caret before the change", 10, 12, 3, {10, 12}},
    };
    for (const auto& row : rows) {
        const TextSpan span = InsertedSpan(row.changeStart, row.changeEnd, row.caret);
        EXPECT_EQ(span, row.span) << row.name << ": " << span.start << ".." << span.end;
    }
}

// No simple upper bound decides this: U+0160, U+2019 and U+20AC are held, while the lower U+0100
// is not.
TEST(ConfigurationTexts, OnlyCharactersTheCodePageHoldsCanBeStored) {
    for (const char32_t character : {U'a', U'\n', U'\t', U'\u00A0', U'\u00E4', U'\u00FF', U'\u20AC',
                                     U'\u0160', U'\u2019', U'\u0081'}) {
        EXPECT_TRUE(DescriptionCanHold(character)) << static_cast<unsigned>(character);
    }
    for (const char32_t character :
         {U'\u2248', U'\u010C', U'\u2028', U'\u2029', U'\u0100', U'\U0001F600'}) {
        EXPECT_FALSE(DescriptionCanHold(character)) << static_cast<unsigned>(character);
    }
}

TEST(ConfigurationTexts, AnInsertionIsCutToWhatAFileKeeps) {
    // Rows that name no line break use CR LF. Unstorable characters go before the cut: after 253
    // characters, "≈≈ab≈c" keeps "ab", where cutting first would leave nothing. A break is never
    // split, so with one place left a CR LF is dropped whole, while a bare LF still fits.
    const struct {
        const char* name;
        std::string rest;
        std::string inserted;
        std::string kept;
        LineBreak lineBreak = LineBreak::CrLf;
    } rows[] = {
        {"fits", "abc", "def", "def"},
        {"a paste cut at the limit", std::string(250, 'y'), "0123456789", "01234"},
        {"typing at the limit", std::string(255, 'x'), "a", ""},
        {"a line break takes two", std::string(254, 'y'), "\n", ""},
        {"a line break fits in two", std::string(253, 'y'), "\nz", "\n"},
        {"line breaks over a selection", std::string(245, 'y'), std::string(10, '\n'),
         "\n\n\n\n\n"},
        {"two-byte characters count one", std::string(252, 'y'), "äöüßé", "äöü"},
        {"characters the file cannot hold are left out", "Brunnen ", "≈ 5 m³, Čapek",
         " 5 m³, apek"},
        {"left out before the cut", std::string(253, 'y'), "≈≈ab≈c", "ab"},
        {"a malformed byte is left out", "",
         "a\xff"
         "b",
         "ab"},
        {"a memo already past the limit takes nothing", Repeated("z\n", 200), "a", ""},
        {"an empty insertion", std::string(300, 'y'), "", ""},
        {"a bare line feed takes one", std::string(254, 'y'), "\n", "\n", LineBreak::Lf},
        {"a loaded 254 with bare line feeds takes one more", Repeated("yyyyy\n", 42) + "yy", "ab",
         "a", LineBreak::Lf},
        {"a bare carriage return takes one", std::string(253, 'y'), "\n\n\n", "\n\n",
         LineBreak::Cr},
        {"unchanged text before the insertion is kept whole", "cd", std::string(252, 'y') + "cdX",
         std::string(252, 'y') + "c"},
    };
    for (const auto& row : rows) {
        const std::string kept = FitDescriptionInsertion(row.rest, row.inserted, row.lineBreak);
        EXPECT_EQ(kept, row.kept) << row.name;
        // If the rest alone is over the limit, even an empty insertion cannot meet it: 200 times
        // "z\n" already stores 600.
        if (StoredDescriptionLength(row.rest, row.lineBreak) <= DescriptionCapacity) {
            EXPECT_LE(StoredDescriptionLength(row.rest + kept, row.lineBreak), DescriptionCapacity)
                << row.name;
        }
    }
}

}  // namespace
}  // namespace radon
