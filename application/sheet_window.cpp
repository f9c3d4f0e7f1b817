#include "application/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "application/background_release.h"
#include "application/error_report.h"
#include "application/form_scaling.h"
#include "application/report_details.h"
#include "application/sheet_job.h"
#include "application/sheet_results_model.h"
#include "sheets/sheet_session.h"

const char SheetIconResource[] = ":/icons/" RADON_APP_ID ".SampleSheets.png";

namespace {

QString WindowTitle() { return QStringLiteral("Radon in Water Sample Sheets"); }

}  // namespace

TSheetWindow::TSheetWindow(QWidget* parent, QSettings* settings)
    : QMainWindow(parent),
      model_(new TSheetResultsModel(this)),
      table_(new QTableView),
      referenceLevel_(new QLineEdit(QStringLiteral("100"))),
      progress_(new QProgressBar),
      cancel_(new QPushButton(tr("&Cancel"))),
      counts_(new QLabel),
      settings_(settings) {
    setWindowTitle(WindowTitle());
    setWindowIcon(QIcon(QString::fromLatin1(SheetIconResource)));
    setObjectName(QStringLiteral("SheetWindow"));
    setAcceptDrops(true);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    details_ = new TReportDetails(referenceLevel_, [this] {
        return ChooseFile(tr("Lab details (*.txt);;All files (*)"), QString(),
                          QStringLiteral("LabFileDialog"));
    });
    layout->addWidget(details_);
    // A sheet open is read again with the columns its report is to show.
    connect(details_, &TReportDetails::ReportColumnsChanged, this, [this] {
        if (!sheetName_.isEmpty()) {
            const QString sheet = sheetName_;
            radon::RunCommand(this, [this, sheet] { OpenSheet(sheet); });
        }
    });
    // Columns typed but not yet read: no report until the sheet is read
    // with them.
    connect(details_, &TReportDetails::ReportColumnsTyped, this, &TSheetWindow::UpdateActions);

    CreateTable();
    layout->addLayout(pages_, 1);

    auto* statusRow = new QHBoxLayout;
    progress_->setObjectName(QStringLiteral("EvaluationProgress"));
    progress_->setRange(0, SheetJobProgressSteps);
    progress_->setAccessibleName(tr("Evaluation progress"));
    progress_->setVisible(false);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setVisible(false);
    counts_->setObjectName(QStringLiteral("CountsLabel"));
    counts_->setWordWrap(true);
    counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusRow->addWidget(counts_, 1);
    statusRow->addWidget(progress_, 1);
    statusRow->addWidget(cancel_);
    layout->addLayout(statusRow);
    setCentralWidget(central);

    CreateMenus();
    // A comfortable size for the table, but never more than the screen's free
    // area (1024 x 600 at 150 % leaves about 680 x 400).
    if (const QScreen* shown = screen(); shown != nullptr) {
        const QSize room = shown->availableGeometry().size();
        setMinimumSize(minimumSizeHint().boundedTo(room));
        resize(QSize(800, 500).boundedTo(room));
    }
    connect(cancel_, &QPushButton::clicked, this, &TSheetWindow::Cancel);
    connect(referenceLevel_, &QLineEdit::editingFinished, this,
            &TSheetWindow::ReferenceLevelEdited);
    connect(model_, &QAbstractItemModel::modelReset, this, &TSheetWindow::UpdateActions);
    Restore();
    ShowCounts();
}

TSheetWindow::~TSheetWindow() {
    StopWorker();
    Remember();
}

void TSheetWindow::CreateMenus() {
    const auto add = [this](QMenu* menu, const QString& text, const char* name,
                            const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this,
                [this, slot] { radon::RunCommand(this, [this, slot] { (this->*slot)(); }); });
        return action;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, tr("&Open sheet…"), "OpenSheetAction", QKeySequence::Open,
        &TSheetWindow::ChooseAndOpen);
    file->addSeparator();
    saveResults_ = add(file, tr("Save &results…"), "SaveResultsAction", QKeySequence::Save,
                       &TSheetWindow::SaveResults);
    saveReport_ = add(file, tr("Save re&port…"), "SaveReportAction",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TSheetWindow::SaveReport);
    // Not Ctrl+E: the fields take it for the end of their line.
    exportPdf_ = add(file, tr("&Export PDF…"), "ExportPdfAction",
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &TSheetWindow::ExportPdf);
    printPreview_ =
        add(file, tr("Print Pre&view…"), "PrintPreviewAction", {}, &TSheetWindow::PrintPreview);
    print_ = add(file, tr("Pr&int…"), "PrintAction", QKeySequence::Print, &TSheetWindow::Print);
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    // The table's rows for a spreadsheet. A field with the focus keeps its
    // own Copy and Select All: it takes these keys before the window does.
    copy_ = add(edit, tr("&Copy rows"), "CopyAction", QKeySequence::Copy, &TSheetWindow::CopyRows);
    selectAll_ = add(edit, tr("Select &all rows"), "SelectAllAction", QKeySequence::SelectAll,
                     &TSheetWindow::SelectAllRows);
    // The calculator, a program of its own beside this window.
    file->insertAction(
        close, add(file, tr("Ca&lculator"), "CalculatorAction", {}, &TSheetWindow::OpenCalculator));
    CreateHelpMenu();
}

void TSheetWindow::OpenSheet(const QString& fileName) {
    StopWorker();
    failure_.clear();
    runningName_ = fileName;
    auto evaluation = std::make_shared<Evaluation>();
    evaluation->sheet = ToPath(fileName);
    evaluation->sheetName = fileName.toStdString();
    evaluation->reportColumns = details_->ReportColumns();
    running_ = evaluation;
    // The worker hands its progress and its end back to this window through
    // queued calls; a call still queued when the window goes is dropped.
    worker_ = QThread::create([this, evaluation] {
        const bool finished = RunSheetJob(*evaluation, [this](int step) {
            QMetaObject::invokeMethod(
                this, [this, step] { progress_->setValue(step); }, Qt::QueuedConnection);
        });
        if (!finished) return;
        QMetaObject::invokeMethod(
            this, [this, evaluation] { Finished(evaluation); }, Qt::QueuedConnection);
    });
    pages_->setCurrentWidget(table_);
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setVisible(true);
    cancel_->setEnabled(true);
    worker_->start();
    ShowCounts();
}

void TSheetWindow::StopWorker() {
    if (worker_ == nullptr) return;
    running_->cancelled = true;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    // The rows read so far, up to a sheet's million, are freed meanwhile.
    ReleaseInBackground(std::move(running_));
}

void TSheetWindow::Cancel() {
    StopWorker();
    progress_->setVisible(false);
    cancel_->setVisible(false);
    ShowCounts();
    counts_->setText(tr("Evaluation cancelled."));
}

void TSheetWindow::Finished(const std::shared_ptr<Evaluation>& evaluation) {
    if (evaluation != running_) return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    running_.reset();
    progress_->setVisible(false);
    cancel_->setVisible(false);
    if (!evaluation->failure.isEmpty()) {
        // The table and what can be saved stay the last sheet's.
        failure_ = radon::WithFullStop(evaluation->failure);
        unreported_ = failure_;
        ShowCounts();
        ReportFailureWhenFree();
        return;
    }
    const bool rereading = runningName_ == sheetName_ && done_ != nullptr;
    // The last sheet's results and session take a while to free when long.
    ReleaseInBackground(std::exchange(done_, evaluation));
    sheetName_ = runningName_;
    lastFolder_ = QFileInfo(sheetName_).absolutePath();
    setWindowTitle(QFileInfo(sheetName_).fileName() + QStringLiteral(" – ") + WindowTitle());
    const radon::SheetSummary& summary = evaluation->session->Summary();
    model_->SetRows(std::move(evaluation->tableRows), summary.decayColumns, summary.locationColumn);
    // The rows come in the sheet's order: no column is sorted.
    ShowSortState();
    // Columns as wide as their texts, measured on the first rows only, so
    // that a long sheet is shown at once.
    table_->resizeColumnsToContents();
    ShowCounts();
    // A sheet read again for its report's columns leaves the focus where the
    // user is typing.
    if (!rereading) table_->setFocus();
}

// The box of a failure waits until no dialog is open (a Save dialog that set
// off the evaluation, a print dialog), so that it never lands inside one.
void TSheetWindow::ReportFailureWhenFree() {
    if (unreported_.isEmpty()) return;
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(50, this, &TSheetWindow::ReportFailureWhenFree);
        return;
    }
    const QString message = std::exchange(unreported_, QString());
    radon::ShowErrorReport(message, this);
}

void TSheetWindow::ShowCounts() {
    UpdateActions();
    if (Evaluating()) {
        counts_->setText(tr("Evaluating %1…").arg(QDir::toNativeSeparators(runningName_)));
        return;
    }
    if (!failure_.isEmpty()) {
        counts_->setText(failure_);
        return;
    }
    if (done_ == nullptr) return;
    if (model_->Sorting()) {
        counts_->setText(tr("Sorting by %1…")
                             .arg(model_
                                      ->headerData(model_->RequestedSort().section, Qt::Horizontal,
                                                   Qt::DisplayRole)
                                      .toString()));
        return;
    }
    const TSheetResultsModel::Standings counted = model_->CountStandings();
    counts_->setText(tr("%1 rows evaluated, %2 failed. Against %3 Bq/L: %4 above, %5 not "
                        "distinguishable, %6 below.")
                         .arg(model_->rowCount() - static_cast<int>(counted.failed))
                         .arg(counted.failed)
                         .arg(levelText_)
                         .arg(counted.above)
                         .arg(counted.notDistinguishable)
                         .arg(counted.below));
}

// The results can be saved while the same sheet is read again; the report
// needs the sheet read with the columns the field names.
void TSheetWindow::UpdateActions() {
    const bool results = done_ != nullptr && (!Evaluating() || runningName_ == sheetName_);
    const bool report = results && done_->reportColumns == details_->ReportColumns();
    saveResults_->setEnabled(results);
    for (QAction* action : {saveReport_, exportPdf_, printPreview_, print_})
        action->setEnabled(report);
    const bool rows = model_->rowCount() > 0;
    copy_->setEnabled(rows);
    selectAll_->setEnabled(rows);
}

void TSheetWindow::ReferenceLevelEdited() {
    radon::RunCommand(this, [this] { CommitReferenceLevel(); });
}

// A level that is no level is refused in its own words and the field shows
// the level in force again, so that field and table never differ.
double TSheetWindow::CommitReferenceLevel() {
    const QString typed = referenceLevel_->text().trimmed();
    if (typed == levelText_) return level_;
    try {
        level_ = radon::ReadLevelField(radon::ReportField::ReferenceLevel, typed.toStdString());
    } catch (...) {
        referenceLevel_->setText(levelText_);
        throw;
    }
    levelText_ = typed;
    model_->SetReferenceLevel(level_);
    ShowCounts();
    return level_;
}

void TSheetWindow::ChooseAndOpen() {
    const QString name = ChooseFile(tr("Sample sheets (*.csv)"), QString());
    if (!name.isEmpty()) OpenSheet(name);
}

// Once shown, the frame is known: the window is made small enough that the
// frame fits too, and moved to where all of it shows.
void TSheetWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    const QRect available = shown->availableGeometry();
    // The frame is what the window system adds around the contents. With 680 x 400 available and a
    // frame of 2 x 30, the contents get at most 678 x 370. expandedTo keeps the room from going
    // negative.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    // The minimum has to shrink first, or the resize below would be held at the old minimum.
    setMinimumSize(minimumSize().boundedTo(room));
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    move(radon::PlaceOnScreen(QRect(frameGeometry().topLeft(), size() + frame), available));
}

void TSheetWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only the first URL counts. With an empty list value(0) gives an empty URL, which is not a
    // local file, so the drag is not accepted.
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().value(0).isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TSheetWindow::dropEvent(QDropEvent* event) {
    // The name is copied out now, since the event and its data do not outlive this call.
    const QString name = event->mimeData()->urls().value(0).toLocalFile();
    event->acceptProposedAction();
    // Opened from the event loop, not inside the drop's own frames.
    QMetaObject::invokeMethod(
        this, [this, name] { radon::RunCommand(this, [this, name] { OpenSheet(name); }); },
        Qt::QueuedConnection);
}
