// The sample-sheet window's results table: the header's sorting, the rows
// copied for a spreadsheet, and until a sheet is opened, in the table's
// place, what a sheet holds.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include "application/error_report.h"
#include "application/sheet_help.h"
#include "application/sheet_results_model.h"
#include "application/sheet_window.h"

namespace {

// How many rows a column's width is measured on.
constexpr int ColumnMeasuredRows = 200;

}  // namespace

// The results table and, until a sheet is opened, in its place what a
// sheet holds.
void TSheetWindow::CreateTable() {
    table_->setObjectName(QStringLiteral("ResultsTable"));
    table_->setModel(model_);
    // The rows are selected whole, so a column is never chosen on its own;
    // but to paint its heading the header asks every row whether the column
    // is selected, which with a million rows selected took about 60 ms each
    // time the header was painted. Its own selection, always empty, answers
    // at once (set after setModel, which gives the header the table's).
    table_->horizontalHeader()->setSelectionModel(
        new QItemSelectionModel(model_, table_->horizontalHeader()));
    // A click on a heading sorts by its column, a second click the other way
    // round, on a worker thread. The arrow shows the order the rows have, so
    // it moves when they do; the header, not the view, asks for the sort,
    // because the view would sort again whenever the arrow moves. No column
    // is sorted (and no arrow shown) until the user sorts one.
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        radon::RunCommand(this, [this, section] { SortByHeader(section); });
    });
    connect(model_, &TSheetResultsModel::SortShown, this, [this] {
        ShowSortState();
        ShowCounts();
    });
    connect(model_, &TSheetResultsModel::SortFailed, this, [this](const QString& message) {
        ShowSortState();
        ShowCounts();
        unreported_ = radon::WithFullStop(message);
        ReportFailureWhenFree();
    });
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab and Shift+Tab go on to the next field, as everywhere else in the
    // window; the arrows move among the cells.
    table_->setTabKeyNavigation(false);
    table_->setAccessibleName(tr("Results"));
    // Rows of one height, so that a long sheet scrolls without measuring them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setResizeContentsPrecision(ColumnMeasuredRows);
    // Until a sheet is opened, the window says what a sheet holds.
    auto* hint = new QLabel(SheetHelpText());
    hint->setObjectName(QStringLiteral("EmptySheetHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setMargin(hint->fontMetrics().height());
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* example = new QPushButton(tr("Save and open the e&xample sheet…"));
    example->setObjectName(QStringLiteral("ExampleSheetButton"));
    connect(example, &QPushButton::clicked, this,
            [this] { radon::RunCommand(this, [this] { SaveExampleSheet(); }); });
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addWidget(hint, 1);
    emptyLayout->addWidget(example, 0, Qt::AlignHCenter);
    pages_ = new QStackedLayout;
    pages_->addWidget(empty);
    pages_->addWidget(table_);
}

// The header has already moved its arrow, from the order shown; the next
// order follows the one last asked for instead, so that a second click
// while the first sort runs turns it round. The arrow goes back to the
// order shown until the rows have the new one.
void TSheetWindow::SortByHeader(int section) {
    const TSheetResultsModel::SortState requested = model_->RequestedSort();
    const Qt::SortOrder order =
        section == requested.section && requested.order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    try {
        model_->sort(section, order);
    } catch (...) {
        ShowSortState();
        throw;
    }
    ShowSortState();
    ShowCounts();
}

// The arrow on the order the rows have, and the header busy while another
// is being worked out.
void TSheetWindow::ShowSortState() {
    const TSheetResultsModel::SortState shown = model_->ShownSort();
    QHeaderView* header = table_->horizontalHeader();
    header->setSortIndicator(shown.section, shown.order);
    if (model_->Sorting()) {
        header->setCursor(Qt::BusyCursor);
    } else {
        header->unsetCursor();
    }
}

void TSheetWindow::SelectAllRows() {
    table_->selectAll();
    table_->setFocus();
}

void TSheetWindow::CopyRows() {
    const QItemSelection rows = table_->selectionModel()->selection();
    if (rows.isEmpty()) return;
    QGuiApplication::clipboard()->setText(model_->RowsText(rows));
}
