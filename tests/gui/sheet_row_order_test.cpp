// The results table's orders on their own: texts as a person reads them,
// values by size, the rows without either last both ways, ties in the
// sheet's order; and the table's model sorting on its worker thread, where
// only the last sort asked for is ever shown and indexes follow their rows.
#include "application/sheet_row_order.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <limits>

#include "application/sheet_results_model.h"
#include "gui_test_support.h"

namespace {

using Order = std::vector<std::uint32_t>;

// An order lists the sheet's row numbers from the top of the table down, so its first entry is the
// row shown first. The default for `cancelled` is a temporary that lives until the call's full
// expression ends, long enough for a sort that is done when it returns.
std::optional<Order> OrderOf(const QStringList& texts, bool ascending,
                             const std::atomic<bool>& cancelled = false) {
    return TextOrder(
        static_cast<std::size_t>(texts.size()),
        [&texts](std::size_t row) { return texts[static_cast<qsizetype>(row)]; }, ascending,
        cancelled);
}

// Order {2, 1, 3, 0} over S10, S2, S1, s3 gives S1, S2, s3, S10. Equal texts look alike here, so a
// check of which of two empty rows comes first has to compare the row numbers themselves.
QStringList Ordered(const QStringList& texts, const Order& order) {
    QStringList ordered;
    for (const std::uint32_t row : order) ordered << texts[row];
    return ordered;
}

// Both directions are spelled out because descending is not ascending read backwards: ties keep
// the sheet's order and empty texts stay at the end either way.
TEST(SheetRowOrder, TextsAsAPersonReadsThem) {
    const struct {
        const char* what;
        QStringList texts, ascending, descending;
    } cases[] = {
        {"numbers as numbers",
         {"S10", "S2", "S1", "s3"},
         {"S1", "S2", "s3", "S10"},
         {"S10", "s3", "S2", "S1"}},
        // 007 is 7: equal, so in the sheet's order either way.
        {"leading zeros",
         {"W007", "W8", "W7", "W0"},
         {"W0", "W007", "W7", "W8"},
         {"W8", "W007", "W7", "W0"}},
        {"numbers before words",
         {"b", "10", "a", "9"},
         {"9", "10", "a", "b"},
         {"b", "a", "10", "9"}},
        {"a number's digits after its length",
         {"x19", "x100", "x20"},
         {"x19", "x20", "x100"},
         {"x100", "x20", "x19"}},
        {"a text that starts another first",
         {"S10a", "S10", "S10-2", "S10-1"},
         {"S10", "S10-1", "S10-2", "S10a"},
         {"S10a", "S10-2", "S10-1", "S10"}},
        {"each part in turn",
         {"a2b", "a10", "a2a", "b1"},
         {"a2a", "a2b", "a10", "b1"},
         {"b1", "a10", "a2b", "a2a"}},
        // Case aside: equal, so in the sheet's order either way.
        {"case aside", {"b", "B", "a", "A"}, {"a", "A", "b", "B"}, {"b", "B", "a", "A"}},
        {"empty texts last", {"", "b", "", "a"}, {"a", "b", "", ""}, {"b", "a", "", ""}},
    };
    for (const auto& row : cases) {
        const std::optional<Order> ascending = OrderOf(row.texts, true);
        const std::optional<Order> descending = OrderOf(row.texts, false);
        // Stops before the dereferences below, which need an order to be there.
        ASSERT_TRUE(ascending && descending) << row.what;
        EXPECT_EQ(Ordered(row.texts, *ascending), row.ascending) << row.what;
        EXPECT_EQ(Ordered(row.texts, *descending), row.descending) << row.what;
    }
    // The empty texts in the sheet's order, whichever way.
    EXPECT_EQ(*OrderOf({"", "b", "", "a"}, false), (Order{1, 3, 0, 2}));
}

// The words in the reader's language: in German, Ö is sorted with O, as a
// German dictionary has it; in the C locale after Z, by its code.
TEST(SheetRowOrder, WordsInTheReadersLanguage) {
    // The default locale belongs to the whole process, so it is put back however the test ends;
    // otherwise later tests would sort by the one set last here.
    const QLocale before;
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    const QStringList texts{"Zeil 2", "Öl 1", "Ost 1", "oder"};
    // Set before the sort, which takes its language from the default locale. With Ö read as O, the
    // second letters d, l and s decide: oder, Öl, Ost.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Ordered(texts, *OrderOf(texts, true)),
              (QStringList{"oder", "Öl 1", "Ost 1", "Zeil 2"}));
    // The code of Ö lies above that of Z. A lower-case o does too, yet oder still comes first, so
    // case is set aside in this locale as well.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Ordered(texts, *OrderOf(texts, true)),
              (QStringList{"oder", "Ost 1", "Zeil 2", "Öl 1"}));
}

TEST(SheetRowOrder, ValuesBySizeTheRowsWithoutOneLast) {
    constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::optional<double>> values{3.5, std::nullopt, -1, 3.5, NotANumber,
                                                    0,   1e300};
    // Rows 1 (no value) and 4 (not a number) close both orders, in the sheet's order. A NaN
    // compares false with every number, so it has no place by size.
    EXPECT_EQ(*ValueOrder(values, true, false), (Order{2, 5, 0, 3, 6, 1, 4}));
    // The two 3.5 stay as row 0 before row 3; turning the ascending order round would swap them.
    EXPECT_EQ(*ValueOrder(values, false, false), (Order{6, 0, 3, 5, 2, 1, 4}));
    // -0 and 0 are the same value: in the sheet's order.
    EXPECT_EQ(*ValueOrder({0.0, -0.0}, false, false), (Order{0, 1}));
}

// The flag is set before either sort starts. What is checked is that the optional is empty: one
// holding an order without rows would count as true and fail.
TEST(SheetRowOrder, ACancelledSortGivesNothing) {
    const std::atomic<bool> cancelled = true;
    EXPECT_FALSE(OrderOf({"b", "a"}, true, cancelled));
    EXPECT_FALSE(ValueOrder({2.0, 1.0}, true, cancelled));
}

// A table row with a sample and, when evaluated, a value.
TSheetTableRow Row(const char* sample, std::optional<double> value = 1.0) {
    TSheetTableRow row;
    row.texts = sample;
    // Every end stands at the sample's length, 2 for "S3", so the sample takes up all of the text
    // and the cells after it are empty.
    for (std::uint32_t& end : row.ends) end = static_cast<std::uint32_t>(row.texts.size());
    row.evaluated = value.has_value();
    // The 0 of a row without a value is only a filler; `evaluated` is what keeps it from being
    // sorted as the smallest concentration.
    row.concentration = value.value_or(0);
    return row;
}

std::vector<TSheetTableRow> Rows(std::initializer_list<const char*> samples) {
    std::vector<TSheetTableRow> rows;
    for (const char* sample : samples) rows.push_back(Row(sample));
    return rows;
}

// Reads through the model's indexes, as a view does, so the samples come in the order shown and
// not in the one handed to SetRows.
QStringList Samples(const TSheetResultsModel& model) {
    QStringList samples;
    for (int row = 0; row < model.rowCount(); ++row) {
        samples << model.index(row, TSheetResultsModel::Sample).data().toString();
    }
    return samples;
}

// Lets the event loop run until the model shows the last sort asked for.
bool WaitForSort(const TSheetResultsModel& model) {
    // At most 6000 turns of 10 ms, about a minute, so a sort that never ends fails the test
    // instead of hanging it.
    for (int turn = 0; turn < 6000 && model.Sorting(); ++turn) QTest::qWait(10);
    return !model.Sorting();
}

TEST(SheetResultsModel, OnlyTheLastSortAskedForIsShown) {
    TSheetResultsModel model;
    model.SetRows(Rows({"S3", "S1", "S2"}), false, false);
    // The spies start after SetRows, so that they count what the sorts emit and nothing from
    // filling the model.
    QSignalSpy shown(&model, &TSheetResultsModel::SortShown);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.sort(TSheetResultsModel::Sample, Qt::AscendingOrder);
    // Asked for before the event loop has turned, so the ascending sort cannot have been shown
    // yet. Until the loop runs, the rows keep the sheet's order and the shown section stays -1,
    // meaning unsorted.
    model.sort(TSheetResultsModel::Sample, Qt::DescendingOrder);
    EXPECT_EQ(model.RequestedSort().order, Qt::DescendingOrder);
    EXPECT_EQ(model.ShownSort().section, -1);
    EXPECT_EQ(Samples(model), (QStringList{"S3", "S1", "S2"}));
    ASSERT_TRUE(WaitForSort(model));
    // One signal and one layout change for two requests: the replaced sort leaves no trace.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(Samples(model), (QStringList{"S3", "S2", "S1"}));
    EXPECT_EQ(model.ShownSort().section, TSheetResultsModel::Sample);
    EXPECT_EQ(model.ShownSort().order, Qt::DescendingOrder);
}

TEST(SheetResultsModel, NewRowsDropTheSortOfTheRowsBefore) {
    TSheetResultsModel model;
    model.SetRows(Rows({"S3", "S1", "S2"}), false, false);
    QSignalSpy shown(&model, &TSheetResultsModel::SortShown);
    model.sort(TSheetResultsModel::Sample, Qt::AscendingOrder);
    // As many rows as before, so a leftover order would fit without any error: {1, 2, 0}, right
    // for S3, S1, S2, would show T10, T1, T2.
    model.SetRows(Rows({"T2", "T10", "T1"}), false, false);
    EXPECT_FALSE(model.Sorting());
    EXPECT_EQ(model.ShownSort().section, -1);
    model.sort(TSheetResultsModel::Sample, Qt::DescendingOrder);
    ASSERT_TRUE(WaitForSort(model));
    // Waiting for the second sort also gives a late result of the first the chance to arrive; it
    // would make this 2.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Samples(model), (QStringList{"T10", "T2", "T1"}));
}

TEST(SheetResultsModel, IndexesFollowTheirRowsAndFailedRowsGoLast) {
    TSheetResultsModel model;
    std::vector<TSheetTableRow> rows;
    rows.push_back(Row("A", 30));
    rows.push_back(Row("F", std::nullopt));
    rows.push_back(Row("B", 10));
    rows.push_back(Row("C", 20));
    model.SetRows(std::move(rows), false, false);
    const int concentration = model.SectionOf(TSheetResultsModel::Concentration);
    // Both indexes are taken in the sheet's order, F at row 1 and B at row 2, and have to be moved
    // along by the model at each sort.
    const QPersistentModelIndex failed(model.index(1, concentration));
    const QPersistentModelIndex b(model.index(2, TSheetResultsModel::Sample));
    // The second sort starts from the rows as the first left them, so B goes from row 2 to 0 and
    // back to 2, while F goes to 3 and stays there.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        model.sort(concentration, order);
        ASSERT_TRUE(WaitForSort(model));
        const QStringList expected = order == Qt::AscendingOrder ? QStringList{"B", "C", "A", "F"}
                                                                 : QStringList{"A", "C", "B", "F"};
        EXPECT_EQ(Samples(model), expected);
        EXPECT_EQ(failed.row(), 3);
        EXPECT_EQ(failed.column(), concentration);
        EXPECT_EQ(b.data().toString(), QStringLiteral("B"));
    }
}

}  // namespace
