#include "application/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <ctime>
#include <filesystem>
#include <utility>

#include "application/error_report.h"
#include "application/form_scaling.h"
#include "application/report_details.h"
#include "application/report_document.h"
#include "application/sheet_job.h"
#include "application/sheet_results_model.h"
#include "arithmetic/errors.h"
#include "files/save_file.h"
#include "sheets/messages.h"
#include "sheets/report_values.h"
#include "sheets/sample_report.h"
#include "sheets/sample_time.h"

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const QString& name) { return fs::path(name.toStdString()); }

}  // namespace

TSheetWindow::TSheetWindow(QWidget* parent)
    : QMainWindow(parent),
      model_(new TSheetResultsModel(this)),
      table_(new QTableView),
      referenceLevel_(new QLineEdit(QStringLiteral("100"))),
      progress_(new QProgressBar),
      cancel_(new QPushButton(tr("&Cancel"))),
      counts_(new QLabel) {
    setWindowTitle(tr("Radon in Water Sample Sheets"));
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

    table_->setObjectName(QStringLiteral("ResultsTable"));
    table_->setModel(model_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAccessibleName(tr("Results"));
    // Rows of one height, so that a long sheet scrolls without measuring them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);

    auto* statusRow = new QHBoxLayout;
    progress_->setObjectName(QStringLiteral("EvaluationProgress"));
    progress_->setRange(0, SheetJobProgressSteps);
    progress_->setAccessibleName(tr("Evaluation progress"));
    progress_->setVisible(false);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setVisible(false);
    counts_->setObjectName(QStringLiteral("CountsLabel"));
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
    ShowCounts();
}

TSheetWindow::~TSheetWindow() { StopWorker(); }

void TSheetWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    const auto add = [&](const QString& text, const char* name, const QKeySequence& keys,
                         auto slot) {
        QAction* action = file->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this,
                [this, slot] { radon::RunCommand(this, [this, slot] { (this->*slot)(); }); });
        return action;
    };
    add(tr("&Open sheet…"), "OpenSheetAction", QKeySequence::Open, &TSheetWindow::ChooseAndOpen);
    file->addSeparator();
    saveResults_ = add(tr("Save &results…"), "SaveResultsAction", QKeySequence::Save,
                       &TSheetWindow::SaveResults);
    saveReport_ = add(tr("Save re&port…"), "SaveReportAction", {}, &TSheetWindow::SaveReport);
    exportPdf_ = add(tr("&Export PDF…"), "ExportPdfAction", {}, &TSheetWindow::ExportPdf);
    print_ = add(tr("Pr&int…"), "PrintAction", QKeySequence::Print, &TSheetWindow::Print);
    file->addSeparator();
    QAction* close = file->addAction(tr("&Close"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void TSheetWindow::OpenSheet(const QString& fileName) {
    StopWorker();
    model_->Clear();
    done_.reset();
    sheetName_ = fileName;
    lastFolder_ = QFileInfo(fileName).absolutePath();
    auto evaluation = std::make_shared<Evaluation>();
    evaluation->sheet = ToPath(fileName);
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
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setVisible(true);
    cancel_->setEnabled(true);
    ShowCounts();
    worker_->start();
}

void TSheetWindow::StopWorker() {
    if (worker_ == nullptr) return;
    running_->cancelled = true;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    running_.reset();
}

void TSheetWindow::Cancel() {
    StopWorker();
    progress_->setVisible(false);
    cancel_->setVisible(false);
    counts_->setText(tr("Evaluation cancelled."));
    ShowCounts();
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
        ShowCounts();
        radon::ShowErrorReport(evaluation->failure, this);
        return;
    }
    done_ = evaluation;
    model_->SetRows(std::move(evaluation->tableRows), evaluation->summary.decimalSeparator);
    ShowCounts();
    table_->setFocus();
}

void TSheetWindow::ShowCounts() {
    const bool ready = done_ != nullptr;
    for (QAction* action : {saveResults_, saveReport_, exportPdf_, print_}) {
        action->setEnabled(ready);
    }
    if (!ready) {
        if (Evaluating()) counts_->setText(tr("Evaluating %1…").arg(sheetName_));
        return;
    }
    counts_->setText(tr("%1 rows evaluated, %2 failed")
                         .arg(done_->summary.rows - done_->summary.failedRows)
                         .arg(done_->summary.failedRows));
}

void TSheetWindow::ReferenceLevelEdited() {
    radon::RunCommand(this, [this] {
        const std::string text = referenceLevel_->text().trimmed().toStdString();
        level_ = radon::ReadLevelEitherSeparator(text);
        levelText_ = QString::fromStdString(text);
        model_->SetReferenceLevel(level_);
    });
}

void TSheetWindow::ChooseAndOpen() {
    const QString name = ChooseFile(tr("Sample sheets (*.csv)"), QString());
    if (!name.isEmpty()) OpenSheet(name);
}

// A new file dialog for every command, so that nothing chosen in one (a
// selection in its list, a name offered for saving) becomes the answer of the
// next. It offers the sheet's folder.
QString TSheetWindow::ChooseFile(const QString& filter, const QString& suffix,
                                 const QString& dialogName) {
    QFileDialog dialog(this);
    dialog.setObjectName(!dialogName.isEmpty() ? dialogName
                         : suffix.isEmpty()    ? QStringLiteral("OpenSheetDialog")
                                               : QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(suffix.isEmpty() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(suffix.isEmpty() ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
    const int answer = dialog.exec();
    // Not every window system hands the activation back once the dialog has
    // gone; the shortcuts must reach the window again at once.
    activateWindow();
    if (answer != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void TSheetWindow::SaveResults() {
    const QString name = ChooseFile(tr("Results (*.csv)"), QStringLiteral("csv"));
    if (name.isEmpty()) return;
    radon::SaveWholeFile(ToPath(name), done_->results);
}

std::string TSheetWindow::ReportHtml() const {
    if (done_->summary.rows > radon::MaxReportSamples) {
        throw radon::Exception(
            radon::TooManySamplesForReportMessage(done_->summary.rows, radon::MaxReportSamples));
    }
    radon::ReportOptions options;
    options.referenceLevel = level_;
    const char separator = done_->summary.decimalSeparator;
    options.referenceLevelText = radon::LevelText(levelText_.toStdString(), separator);
    options.sheetName = sheetName_.toStdString();
    options.madeAt = radon::LocalTimeText(static_cast<std::int64_t>(std::time(nullptr)));
    options.programVersion = RADON_VERSION;
    options.maker = "radon-in-water";
    details_->FillReportOptions(options, separator);
    return radon::SheetReport(done_->summary, done_->rows, options);
}

void TSheetWindow::SaveReport() {
    const std::string html = ReportHtml();
    const QString name = ChooseFile(tr("Reports (*.html)"), QStringLiteral("html"));
    if (name.isEmpty()) return;
    radon::SaveWholeFile(ToPath(name), html);
}

// The core's HTML laid out by the toolkit on A4, each page with its foot.
void TSheetWindow::ExportPdf() {
    const std::string html = ReportHtml();
    const std::string reportNumber = details_->ReportNumber();
    const QString name = ChooseFile(tr("PDF documents (*.pdf)"), QStringLiteral("pdf"));
    if (name.isEmpty()) return;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QFileInfo(sheetName_).fileName());
        QTextDocument document;
        SetReportHtml(document, html, writer);
        PrintReport(document, writer, reportNumber);
    }
    const QByteArray bytes = pdf.data();
    radon::SaveWholeFile(
        ToPath(name), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TSheetWindow::Print() {
    const std::string html = ReportHtml();
    const std::string reportNumber = details_->ReportNumber();
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QTextDocument document;
    SetReportHtml(document, html, printer);
    PrintReport(document, printer, reportNumber);
}

// Once shown, the frame is known: the window is made small enough that the
// frame fits too, and moved to where all of it shows.
void TSheetWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    const QRect available = shown->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    setMinimumSize(minimumSize().boundedTo(room));
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    move(radon::PlaceOnScreen(QRect(frameGeometry().topLeft(), size() + frame), available));
}

void TSheetWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().value(0).isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TSheetWindow::dropEvent(QDropEvent* event) {
    const QString name = event->mimeData()->urls().value(0).toLocalFile();
    event->acceptProposedAction();
    // Opened from the event loop, not inside the drop's own frames.
    QMetaObject::invokeMethod(
        this, [this, name] { radon::RunCommand(this, [this, name] { OpenSheet(name); }); },
        Qt::QueuedConnection);
}
