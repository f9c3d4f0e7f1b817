// The sheet session: the report's fields read by one rule for every front
// end, and a row's table texts as the report writes them.
#include "sheets/sheet_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheet_test_support.h"
#include "sheets/html_text.h"
#include "sheets/report_words.h"

namespace radon {
namespace {

// 100 ml of water, 130 ml of air at 22 °C: F = 1.541470, so 1000 Bq/m³ in
// the air loop is 1.5415 Bq/L in the water and 10 % of it u = 0.15415,
// U = 0.3083; 650 Bq/m³ is 1.0020 Bq/L, U = 0.2004.
constexpr const char* Sheet =
    "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
    "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,decision_threshold_bq_m3,"
    "detection_limit_bq_m3\n"
    "below DT,100,130,1,22,1000,10 %,5000,10000\n"
    "above,100,130,1,22,1000,10 %,50,100\n"
    "near,100,130,1,22,650,10 %,50,100\n"
    "failed,100,130,1,warm,1000,10 %,50,100\n";

// Runs a whole sheet through a session in one go: Feed takes the bytes, Finish ends the sheet, and
// the finished session is what the tests ask for rows and reports. The name day.csv is set here
// because a test below looks for it in the report. With `separator` left empty the session is
// given no decimal separator and has to settle on one from the sheet.
SheetSession Evaluated(const std::string& sheet, std::optional<char> separator = {}) {
    SessionSheet options;
    options.name = "day.csv";
    options.decimalSeparator = separator;
    SheetSession session(options, NoConfigurations);
    session.Feed(sheet);
    session.Finish();
    return session;
}

// The part of the report that is the row of `sample`.
std::string ReportRow(const std::string& html, const std::string& sample) {
    // The closing </td> makes the name match to its end, so a name that merely begins with
    // `sample` does not hit. Isolated has to be applied here as the report applies it, or no row
    // is found.
    const std::size_t start = html.find("<tr class=\"sample\"><td>" + Isolated(sample) + "</td>");
    // Empty text means the row is not in the report. A check that something is absent would pass
    // on it unnoticed, so callers have to make sure first that the row was found.
    if (start == std::string::npos) return {};
    // Cutting at the row's own end keeps the cells of later rows out, so a text found in the
    // result belongs to this sample.
    return html.substr(start, html.find("</tr>", start) - start);
}

TEST(SheetSession, ARowsTableTextsAreTheReportsValueUAndStanding) {
    const SheetSession session = Evaluated(Sheet);
    ReportSettings settings;
    // The number and its text are separate members. ReadReportFields fills both from one field;
    // settings made by hand, as here, have to keep the two in step.
    settings.referenceLevel = 1;
    settings.referenceLevelText = "1";
    const std::string html = session.Report(settings, {"test", "1.0"}, 0);
    // The rows get the same level as the report above. A standing depends on the level it is
    // measured against, so with another one the cells compared below could differ.
    const std::vector<RowTexts> rows = session.TableRows(settings.referenceLevel);
    // An assertion that stops the test, because the rows are indexed up to 3 below.
    ASSERT_EQ(rows.size(), 4U);

    // "below DT": y# = 10000 * 0.0015414702 = 15.41 Bq/L, 416.6 pCi/L, both
    // rounded up; above the level of 1 Bq/L, so not distinguishable from it.
    const struct {
        // The standings follow from the value and its U against the level of 1 Bq/L. "above":
        // 1.5415 - 0.3083 = 1.2332, still over 1. "near": 1.0020 ± 0.2004 runs from 0.80 to 1.20
        // and so takes in 1. "below DT" has a reading of 1000 Bq/m³ under its threshold of 5000,
        // so its value gives way to the detection limit, rounded up to two digits: 15.41 to 16 and
        // 416.6 to 420.
        const char *sample, *value, *uncertainty, *standing, *picocuries, *atAnalysis;
    } expected[] = {
        {"below DT", "not detected (< 16)", "", "not distinguishable", "not detected (< 420)", ""},
        {"above", "1.54", "0.31", "above", "41.7 ± 8.3", "1.541"},
        {"near", "1.00", "0.20", "not distinguishable", "27.1 ± 5.4", "1.002"},
    };
    // Runs over the three expected rows, not over `rows`: the fourth is the failed one, which has
    // no values and is checked on its own at the end.
    for (std::size_t at = 0; at < std::size(expected); ++at) {
        const RowTexts& row = rows[at];
        SCOPED_TRACE(row.sample);
        EXPECT_EQ(row.sample, expected[at].sample);
        EXPECT_TRUE(row.evaluated);
        EXPECT_EQ(row.value, expected[at].value);
        EXPECT_EQ(row.uncertainty, expected[at].uncertainty);
        EXPECT_EQ(row.standing, expected[at].standing);
        EXPECT_EQ(row.picocuries, expected[at].picocuries);
        EXPECT_EQ(row.atAnalysis, expected[at].atAnalysis);
        EXPECT_TRUE(row.message.empty());
        // The report's own cells, word for word.
        const std::string reportRow = ReportRow(html, row.sample);
        ASSERT_FALSE(reportRow.empty());
        // The result is escaped before the search, because "not detected (< 16)" holds a character
        // that HTML marks. The class and both tags are part of the search, so the cell has to hold
        // this text and nothing else.
        EXPECT_NE(reportRow.find("<td class=\"number\">" + Escaped(row.result) + "</td>"),
                  std::string::npos)
            << reportRow;
        // The standing's class is a text of its own beside the words shown. The words go into the
        // search unescaped, as the report writes them.
        EXPECT_NE(
            reportRow.find("<td class=\"" + row.standingClass + "\">" + row.standing + "</td>"),
            std::string::npos)
            << reportRow;
        // The search begins at the end of the opening tag, which leaves the cell's attributes open
        // but still holds its text from end to end. For "below DT" the text is empty, so what is
        // looked for is an empty cell.
        EXPECT_NE(reportRow.find("\">" + row.atAnalysis + "</td>"), std::string::npos);
        EXPECT_NE(reportRow.find("\">" + Escaped(row.picocuries) + "</td>"), std::string::npos);
    }
    // No measured value anywhere in the row below its threshold: 1.5415 Bq/L
    // at analysis, 41.66 pCi/L.
    const std::string below = ReportRow(html, "below DT");
    // These are the starts of the value, the picocurie value and U that the same reading gives in
    // the row "above". The loop has already asserted that the row "below DT" is in the report, so
    // the searches do not run on empty text.
    for (const char* number : {"1.54", "41.", "0.31"}) {
        EXPECT_EQ(below.find(number), std::string::npos) << number << " in " << below;
    }
    // Against a level above its detection limit it stands below it, never above.
    const RowTexts atHundred = session.TableRows(100)[0];
    // The detection limit of 15.41 Bq/L lies under 100, so the sample can be placed although
    // nothing was detected; against 1 Bq/L it could not. The level is an argument of TableRows, so
    // one finished session answers for several levels.
    EXPECT_EQ(atHundred.standing, "below");
    EXPECT_EQ(atHundred.standingClass, "below");

    // A row that fails keeps its place among the rows, so an index into them still matches the
    // order of the sheet.
    const RowTexts& failed = rows[3];
    EXPECT_FALSE(failed.evaluated);
    EXPECT_EQ(failed.line, "5");
    // The message names the column and quotes the cell. It is German even though this report is in
    // English: the report puts its own words around it and takes the message over as it stands.
    EXPECT_EQ(failed.message, "water_temperature_c: 'warm' ist kein gültiger Gleitkommawert.");
    // The values stay empty, so a table that shows them without asking `evaluated` shows blanks
    // and no number.
    EXPECT_TRUE(failed.value.empty() && failed.uncertainty.empty() && failed.standing.empty());
    EXPECT_NE(
        html.find("<li>Line 5, sample <bdi>failed</bdi>: <bdi>" + failed.message + "</bdi></li>"),
        std::string::npos);
}

// Beyond the samples a report shows, a session that keeps the table's rows
// gives every row's texts in the sheet's order, each as a kept row's: the
// row after the last kept one, a failed row and the sheet's last row.
TEST(SheetSession, KeepsEveryRowsTableTextsBeyondTheReportsSamples) {
    std::string sheet =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3,decision_threshold_bq_m3,"
        "detection_limit_bq_m3\n";
    // Three rows past the limit, one for each case: index MaxReportSamples is the first row not
    // kept for the report, the next one fails, and the last ends the sheet.
    const std::size_t count = MaxReportSamples + 3;
    for (std::size_t row = 0; row < count; ++row) {
        const bool fails = row == MaxReportSamples + 1;
        // Neighbouring rows always differ in their result: multiples of 3 are below their
        // threshold, other odd rows read 1000 and other even rows 650. A text taken from the row
        // before or after therefore shows up as a mismatch.
        sheet += "S" + std::to_string(row) + ",100,130,1," + (fails ? "warm" : "22") + "," +
                 (row % 2 ? "1000" : "650") + ",10 %," + (row % 3 ? "50,100" : "5000,10000") + "\n";
    }
    for (const bool keep : {false, true}) {
        SessionSheet options;
        options.name = "long.csv";
        options.keepTableRows = keep;
        SheetSession session(options, NoConfigurations);
        session.Feed(sheet);
        session.Finish();
        // The summary counts the rows of the sheet, whether their texts are kept or not.
        EXPECT_EQ(session.Summary().rows, count);
        const std::vector<RowTexts> rows = session.TableRows(1);
        ASSERT_EQ(rows.size(), keep ? count : MaxReportSamples) << keep;
        // Without keepTableRows the rows end at the limit, so there is nothing beyond it to
        // compare.
        if (!keep) continue;
        // Starts three rows before the limit, so the comparison covers both sides of it: three
        // rows the report has room for and three it has not.
        for (std::size_t row = MaxReportSamples - 3; row < count; ++row) {
            // The same row as the only one of a sheet, where it is kept.
            const std::size_t header = sheet.find('\n') + 1;
            std::size_t start = header;
            // Steps over `row` line ends from the first line after the header, which leaves
            // `start` at the first byte of the wanted row. This works because no cell holds a line
            // break.
            for (std::size_t skip = 0; skip < row; ++skip) start = sheet.find('\n', start) + 1;
            const std::string alone =
                sheet.substr(0, header) + sheet.substr(start, sheet.find('\n', start) + 1 - start);
            RowTexts expected = Evaluated(alone).TableRows(1).at(0);
            expected.line = std::to_string(row + 2);
            const RowTexts& got = rows[row];
            EXPECT_EQ(got.line, expected.line) << row;
            // Built from the index and not taken from `expected`, so a slip in cutting the single
            // row out of the sheet cannot hide here.
            EXPECT_EQ(got.sample, "S" + std::to_string(row)) << row;
            EXPECT_EQ(got.atAnalysis, expected.atAnalysis) << row;
            EXPECT_EQ(got.result, expected.result) << row;
            EXPECT_EQ(got.standing, expected.standing) << row;
            EXPECT_EQ(got.message, expected.message) << row;
            // The comparison above would also hold if both messages were missing. This one demands
            // a message on the failing row and none on the others.
            EXPECT_EQ(got.message.empty(), row != MaxReportSamples + 1) << row;
        }
    }
}

// No number in this sheet has a fraction and no separator is passed in, so the comma in the texts
// comes from the semicolons between the cells. The threshold and limit columns are left out as
// well, and the value is then shown without them.
TEST(SheetSession, ARowsTextsKeepTheSheetsDecimalSeparator) {
    const SheetSession session = Evaluated(
        "sample;water_volume_ml;air_volume_ml;correction;water_temperature_c;"
        "displayed_concentration_bq_m3;u_displayed_concentration_bq_m3\n"
        "W1;100;130;1;22;1000;10 %\n");
    const RowTexts row = session.TableRows(1)[0];
    EXPECT_EQ(row.value, "1,54");
    EXPECT_EQ(row.uncertainty, "0,31");
    // For a detected sample the result is the value and U joined by " ± ", both with the sheet's
    // separator.
    EXPECT_EQ(row.result, "1,54 ± 0,31");
    EXPECT_EQ(row.atAnalysis, "1,541");
}

// The location as the report's cell shows it, a failed row's too (it tells
// where the sample came from as its name does); none without the column.
TEST(SheetSession, ARowsLocationIsTheSheetsAsTheReportShowsIt) {
    const SheetSession session = Evaluated(
        "sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3,u_displayed_concentration_bq_m3\n"
        "W1,Brunnen Nord,100,130,1,22,1000,10 %\n"
        "W2,Pumpenhaus,100,130,1,warm,1000,10 %\n");
    const std::vector<RowTexts> rows = session.TableRows(1);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].location, "Brunnen Nord");
    EXPECT_EQ(rows[1].location, "Pumpenhaus");
    EXPECT_FALSE(rows[1].evaluated);
    ReportSettings settings;
    const std::string reportRow = ReportRow(session.Report(settings, {"test", "1.0"}, 0), "W1");
    EXPECT_NE(reportRow.find("<td>" + Isolated(rows[0].location) + "</td>"), std::string::npos)
        << reportRow;

    // Index 1 is the evaluated row "above", so the location is empty for want of the column and
    // not because the row failed.
    EXPECT_EQ(Evaluated(Sheet).TableRows(1)[1].location, "");
}

// Each text goes into both fields, since the two are read by the same rule. The number is the same
// for point and comma, while referenceLevelText keeps what was typed; the separator for printing
// is put in later, by MakeReportOptions.
TEST(ReadReportFields, TakesEitherSeparatorForBothLevels) {
    for (const char* text : {"11.1", "11,1"}) {
        ReportFields fields;
        fields.referenceLevel = text;
        fields.requiredDetectionLimit = text;
        const ReportSettings settings = ReadReportFields(fields);
        EXPECT_DOUBLE_EQ(settings.referenceLevel, 11.1) << text;
        EXPECT_DOUBLE_EQ(*settings.requiredDetectionLimit, 11.1) << text;
        EXPECT_EQ(settings.referenceLevelText, text);
    }
    // Without a required limit the report keeps the directive's.
    EXPECT_FALSE(ReadReportFields({}).requiredDetectionLimit.has_value());
}

TEST(ReadReportFields, NamesTheFieldAtFaultWithItsOwnMessage) {
    const struct {
        // An empty `limit` stands for a field left blank, which is no fault. A null `lab` leaves
        // the lab file unset, and a null `message` limits the check to the field and the fault.
        // Note 1e999: it is written as a number but is beyond the range of a double, and counts as
        // NotANumber.
        const char *level, *limit, *lab;
        ReportField field;
        FieldFault fault;
        const char* message;
    } cases[] = {
        {"hoch", "", nullptr, ReportField::ReferenceLevel, FieldFault::NotANumber,
         "'hoch' ist kein gültiger Gleitkommawert."},
        {"0", "", nullptr, ReportField::ReferenceLevel, FieldFault::NotAboveZero,
         "'0' ist kein Referenzwert über 0 Bq/L."},
        {"1e999", "", nullptr, ReportField::ReferenceLevel, FieldFault::NotANumber, nullptr},
        {"100", "zehn", nullptr, ReportField::RequiredDetectionLimit, FieldFault::NotANumber,
         "'zehn' ist kein gültiger Gleitkommawert."},
        {"100", "-1", nullptr, ReportField::RequiredDetectionLimit, FieldFault::NotAboveZero,
         "'-1' ist keine Nachweisgrenze über 0 Bq/L."},
        // The first field at fault is named.
        {"0", "0", nullptr, ReportField::ReferenceLevel, FieldFault::NotAboveZero, nullptr},
        {"100", "", "Name Labor\n", ReportField::Lab, FieldFault::BadFile,
         "lab.txt: Zeile 1: 'Name Labor' ist keine Zeile der Form Schlüssel: Wert."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.level) + " / " + row.limit);
        ReportFields fields;
        fields.referenceLevel = row.level;
        fields.requiredDetectionLimit = row.limit;
        // The lab case has a good level and a blank limit, because an earlier field at fault would
        // be named in its place. The file's name is set too, since the message begins with it.
        if (row.lab) {
            fields.labFile = row.lab;
            fields.labFileName = "lab.txt";
        }
        try {
            ReadReportFields(fields);
            // Reached when no exception came, which means that a faulty field was accepted. An
            // exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const FieldError& error) {
            EXPECT_EQ(error.Field(), row.field);
            EXPECT_EQ(error.Fault(), row.fault);
            if (row.message) {
                EXPECT_STREQ(error.what(), row.message);
            }
        }
    }
    // The name of the reference level is "level", shorter than its enumerator and its member.
    // These strings are held here so that a renamed enumerator does not change them by accident.
    EXPECT_STREQ(ReportFieldName(ReportField::ReferenceLevel), "level");
    EXPECT_STREQ(ReportFieldName(ReportField::RequiredDetectionLimit), "requiredDetectionLimit");
    EXPECT_STREQ(ReportFieldName(ReportField::Lab), "lab");
}

// The language, the days, the address and the remarks as every front end
// hands them in.
TEST(ReadReportFields, ReadsTheLanguageTheDaysTheAddressAndTheRemarks) {
    // The blanks and capitals in the language and the blanks around the issue date are part of the
    // test. Days are read both as day.month.year, with or without leading zeros, and as
    // year-month-day. Line ends of two characters become one, and a remark of nothing but blanks
    // is dropped, so two of the three remain.
    ReportFields fields;
    fields.language = " DE ";
    fields.received = "4.3.2026";
    fields.issued = " 2026-03-05 ";
    fields.clientAddress = "Sandkaule 2\r\n53111 Bonn";
    fields.remarks = {"Probe trüb.", "  ", "Zeile 1\r\nZeile 2"};
    const ReportSettings settings = ReadReportFields(fields);
    EXPECT_EQ(settings.language, ReportLanguage::German);
    EXPECT_EQ(settings.received, (CalendarDate{2026, 3, 4}));
    EXPECT_EQ(settings.issued, (CalendarDate{2026, 3, 5}));
    EXPECT_EQ(settings.clientAddress, "Sandkaule 2\n53111 Bonn");
    EXPECT_EQ(settings.remarks, (std::vector<std::string>{"Probe trüb.", "Zeile 1\nZeile 2"}));
    // Empty fields: English, no days.
    const ReportSettings plain = ReadReportFields({});
    EXPECT_EQ(plain.language, ReportLanguage::English);
    EXPECT_FALSE(plain.received);
    EXPECT_FALSE(plain.issued);

    // Each case has one fault and leaves the other fields blank. 29.02.2026 has the right form but
    // 2026 is no leap year, and 2026-13-01 has a thirteenth month, so a date has to exist in the
    // calendar as well as be well formed.
    const struct {
        const char *language, *received, *issued;
        ReportField field;
        FieldFault fault;
        const char* name;
    } cases[] = {
        {"fr", "", "", ReportField::Language, FieldFault::UnknownLanguage, "language"},
        {"", "29.02.2026", "", ReportField::Received, FieldFault::NotADate, "received"},
        {"", "", "2026-13-01", ReportField::Issued, FieldFault::NotADate, "issued"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ReportFields faulty;
        faulty.language = row.language;
        faulty.received = row.received;
        faulty.issued = row.issued;
        try {
            ReadReportFields(faulty);
            ADD_FAILURE() << "read";
        } catch (const FieldError& error) {
            EXPECT_EQ(error.Field(), row.field);
            EXPECT_EQ(error.Fault(), row.fault);
            EXPECT_STREQ(ReportFieldName(error.Field()), row.name);
        }
    }
}

// The whole word has to match, so "deutsch" is not taken for its first two letters. Empty text
// names no language here; that a blank field means English is decided in ReadReportFields.
TEST(ReportLanguageNamed, TakesDeAndEnInAnyCase) {
    EXPECT_EQ(ReportLanguageNamed("de"), ReportLanguage::German);
    EXPECT_EQ(ReportLanguageNamed(" EN "), ReportLanguage::English);
    EXPECT_EQ(ReportLanguageNamed("fr"), std::nullopt);
    EXPECT_EQ(ReportLanguageNamed("deutsch"), std::nullopt);
    EXPECT_EQ(ReportLanguageNamed(""), std::nullopt);
}

// Every word has its German, and no German sentence loses a value its
// English takes.
TEST(ReportWords, EveryWordHasItsGermanWithTheSamePlaceholders) {
    for (const ReportWordRow& row : ReportWordTable) {
        // The index goes into the failure text to tell which word is at fault.
        const auto index = static_cast<std::size_t>(row.name);
        EXPECT_FALSE(row.german.empty()) << index;
        for (const char* placeholder : {"{1}", "{2}", "{3}", "{4}", "{5}", "{6}"}) {
            // Compares whether each placeholder occurs, not where or how often, so a German
            // sentence may put its values in another order.
            EXPECT_EQ(row.english.find(placeholder) == std::string_view::npos,
                      row.german.find(placeholder) == std::string_view::npos)
                << index << " " << placeholder << ": " << row.german;
        }
    }
}

// Blanks and case are ignored and an empty cell counts as a sample. Anything else is quality
// control, even a near miss such as "samples", so a misspelt kind takes a row out of the ordinary
// samples.
TEST(IsQualityControlKind, IsAnyWordButSample) {
    const struct {
        const char* kind;
        bool qualityControl;
    } cases[] = {{"", false},       {"  ", false},      {"sample", false}, {" Sample ", false},
                 {"SAMPLE", false}, {"blank", true},    {"Control", true}, {" control ", true},
                 {"samples", true}, {"Blindwert", true}};
    for (const auto& row : cases) {
        EXPECT_EQ(IsQualityControlKind(row.kind), row.qualityControl) << "'" << row.kind << "'";
    }
}

TEST(MakeSheetReport, SourceDateEpochMakesTheSameReportAtAnyTime) {
    const SheetSession session = Evaluated(Sheet);
    ReportSettings settings;
    settings.client = "Gemeinde";
    // Text, as an environment variable would hold it: 20454 days of 86400 seconds after
    // 1970-01-01, which is 2026-01-01 00:00:00 UTC. It takes the place of the time passed to
    // Report.
    settings.sourceDateEpoch = "1767225600";
    const std::string first = session.Report(settings, {"test", "1.0"}, 1772433600);
    // The two times passed in lie 319 days apart, so a single use of the clock in the report would
    // make the texts differ.
    EXPECT_EQ(session.Report(settings, {"test", "1.0"}, 1800000000), first);
    EXPECT_NE(first.find("Made: 2026-01-01 00:00:00 +00:00 by test 1.0"), std::string::npos);
    EXPECT_NE(first.find("Date of issue: 2026-01-01"), std::string::npos);
    // The session states the SHA-256 of the bytes fed (sha256sum of the sheet).
    EXPECT_NE(first.find("<li><bdi>day.csv</bdi>: SHA-256 <code>"), std::string::npos);
    settings.sourceDateEpoch = "-1";
    // A value that is no valid time makes Report throw; it does not fall back on the time passed
    // in.
    EXPECT_THROW(session.Report(settings, {"test", "1.0"}, 0), Exception);
}

// The separator comes from the summary of the sheet, so "11.1" as typed is printed "11,1" beside
// the values of a sheet with decimal commas. With no limit in the fields the directive's 10 Bq/L
// is filled in together with its source.
TEST(MakeReportOptions, PrintsTheLevelsWithTheSheetsSeparatorAndNamesWhoSetTheLimit) {
    ReportFields fields;
    fields.referenceLevel = "11.1";
    fields.labFile = "Name: Labor\n";
    SheetSummary summary;
    summary.decimalSeparator = ',';
    ReportOptions options =
        MakeReportOptions(ReadReportFields(fields), summary, "day.csv", {"page", "2.0"}, "now");
    EXPECT_EQ(options.referenceLevelText, "11,1");
    EXPECT_EQ(options.requiredDetectionLimit, 10);
    EXPECT_EQ(options.requiredDetectionLimitText, "10");
    EXPECT_EQ(options.requiredDetectionLimitSource, "Council Directive 2013/51/Euratom, Annex III");
    EXPECT_EQ(options.lab.name, "Labor");
    EXPECT_EQ(options.maker, "page");
    EXPECT_EQ(options.programVersion, "2.0");

    // Once the lab sets a limit, the number, its text and the named source have to change
    // together, or the report would credit the directive with the lab's own figure.
    fields.requiredDetectionLimit = "0.5";
    options = MakeReportOptions(ReadReportFields(fields), summary, "day.csv", {}, "now");
    EXPECT_EQ(options.requiredDetectionLimit, 0.5);
    EXPECT_EQ(options.requiredDetectionLimitText, "0,5");
    EXPECT_EQ(options.requiredDetectionLimitSource, "as the lab requires");
}

// Who issues the report and for whom reaches the report as the fields were
// read, every part of it.
TEST(MakeReportOptions, CarriesWhoIssuesTheReportAsRead) {
    // Designated initializers have to follow the order in which ReportFields declares its members,
    // so moving a member there breaks this list. Members left out, the reference level among them,
    // keep their defaults, which ReadReportFields accepts.
    const ReportFields fields{.requiredDetectionLimit = "",
                              .reportNumber = "2026-0042",
                              .client = "Gemeinde",
                              .labFile = "Name: Labor\nMethod: DIN EN ISO 13164-3\n",
                              .labFileName = "lab.txt",
                              .language = "de",
                              .clientAddress = "Sandkaule 2\r\n53111 Bonn",
                              .received = "04.03.2026",
                              .issued = "2026-03-05",
                              .remarks = {"Probe trüb."}};
    const ReportOptions options =
        MakeReportOptions(ReadReportFields(fields), SheetSummary{}, "day.csv", {}, "now");
    EXPECT_EQ(options.lab.name, "Labor");
    EXPECT_EQ(options.lab.method, "DIN EN ISO 13164-3");
    EXPECT_EQ(options.reportNumber, "2026-0042");
    EXPECT_EQ(options.client, "Gemeinde");
    EXPECT_EQ(options.language, ReportLanguage::German);
    EXPECT_EQ(options.clientAddress, "Sandkaule 2\n53111 Bonn");
    EXPECT_EQ(options.received, (CalendarDate{2026, 3, 4}));
    EXPECT_EQ(options.issued, (CalendarDate{2026, 3, 5}));
    EXPECT_EQ(options.remarks, (std::vector<std::string>{"Probe trüb."}));
}

// Both limits are inclusive: 33554432 bytes and 10000 samples give an empty message, which means
// the page may go on, and one more of either gives the refusal. The last check holds the bare
// sentence that the page's message puts between the file name and its advice.
TEST(PageSizePolicy, LeavesLargerSheetsToTheCommandLine) {
    EXPECT_EQ(PageSheetSizeMessage("big.csv", 32.0 * 1024 * 1024), "");
    EXPECT_EQ(PageSheetSizeMessage("big.csv", 32.0 * 1024 * 1024 + 1),
              "big.csv: Die Datei ist zu groß für diese Seite (höchstens 32 MB); bitte mit "
              "radon-in-water-cli auswerten");
    EXPECT_EQ(PageSampleCountMessage("long.csv", 10000), "");
    EXPECT_EQ(PageSampleCountMessage("long.csv", 10001),
              "long.csv: Ein Bericht zeigt höchstens 10000 Proben; die Tabelle hat 10001; den "
              "Bericht bitte mit radon-in-water-cli erstellen");
    EXPECT_EQ(ReportSampleCountMessage(10001),
              "Ein Bericht zeigt höchstens 10000 Proben; die Tabelle hat 10001");
}

TEST(ReportWords, FillEachPlaceholderWithItsValue) {
    EXPECT_EQ(Filled("Line {1}, sample {2}: {3}", {"3", "W1", "x"}), "Line 3, sample W1: x");
    // Values are not read again for placeholders; a missing one stays.
    EXPECT_EQ(Filled("{2} before {1}", {"{2}", "b"}), "b before {2}");
    // With fewer values than placeholders the surplus placeholder is left standing, where a reader
    // can see it. Below, braces without a number pass through unchanged, a lone one at the very
    // end of the text included.
    EXPECT_EQ(Filled("{1} and {2}", {"a"}), "a and {2}");
    EXPECT_EQ(Filled("{x} {", {"a"}), "{x} {");
}

// The page foot in the report's language, as the report's own style prints
// it in a browser.
TEST(PageFoot, IsInTheReportsLanguage) {
    struct Case {
        std::string reportNumber;
        std::size_t page, pages;
        ReportLanguage language;
        std::string foot;
    };
    // Without a report number the lead goes together with its " · ", so the foot begins with the
    // page. The case 12 of 12 has two digits in both places.
    const Case cases[] = {
        {"2026-0042", 1, 3, ReportLanguage::English, "Report 2026-0042 · page 1 of 3"},
        {"", 2, 3, ReportLanguage::English, "page 2 of 3"},
        {"2026-0042", 1, 3, ReportLanguage::German, "Prüfbericht 2026-0042 · Seite 1 von 3"},
        {"", 12, 12, ReportLanguage::German, "Seite 12 von 12"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(PageFootText(test.reportNumber, test.page, test.pages, test.language), test.foot)
            << test.reportNumber << ", page " << test.page << " of " << test.pages;
    }
}

// The report writes its words into HTML as they are: a word with a
// character HTML marks (a translation's "&") would break the page. Only
// NotDetected has one, and is escaped where it is written.
TEST(ReportWords, AreTextThatHtmlTakesAsItIs) {
    for (const ReportWordRow& row : ReportWordTable) {
        // Its text has a "<" before the limit, as in "not detected (< 16)", so the comparison
        // below would fail for it.
        if (row.name == ReportWord::NotDetected) continue;
        EXPECT_EQ(Escaped(row.english), row.english);
    }
}

}  // namespace
}  // namespace radon
