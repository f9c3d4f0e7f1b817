// What the sample-sheet window writes: the results, the report, its PDF and
// its printout, each of the evaluation the command began with.
#include <QAbstractItemView>
#include <QBuffer>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "application/form_scaling.h"
#include "application/report_details.h"
#include "application/report_document.h"
#include "application/sheet_window.h"
#include "arithmetic/errors.h"
#include "configuration/configuration_file.h"
#include "files/save_file.h"
#include "sheets/sheet_session.h"

namespace fs = std::filesystem;

namespace {

// Whether two names lead to one file (or, for one not there yet, one place).
bool SameFile(const fs::path& first, const fs::path& second) {
    std::error_code error;
    if (fs::equivalent(first, second, error)) return true;
    std::error_code other;
    const fs::path one = fs::weakly_canonical(first, error);
    const fs::path two = fs::weakly_canonical(second, other);
    return !error && !other && one == two;
}

// Fits a dialog again once the window manager has framed it: the frame
// FitDialogToScreen counts is the window's, and a window that fills the
// screen has none at its sides and foot, where a dialog has one.
class TKeepOnScreen : public QObject {
public:
    explicit TKeepOnScreen(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move ||
             event->type() == QEvent::Resize)) {
            QMetaObject::invokeMethod(this, &TKeepOnScreen::Refit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Refit() {
        const QScreen* screen = dialog_.screen();
        if (screen == nullptr || !dialog_.isVisible()) return;
        const QRect available = screen->availableGeometry();
        const QRect frame = dialog_.frameGeometry();
        const QRect client = dialog_.geometry();
        if (available.contains(frame)) return;
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        const qreal ratio = dialog_.devicePixelRatioF();
        const QSize room = radon::ClientRoom(available, margins, ratio);
        // The room in device pixels, as logical pixels that stay inside it.
        const QSize size = client.size().boundedTo(
            QSize(static_cast<int>(room.width() / ratio), static_cast<int>(room.height() / ratio)));
        dialog_.setMinimumSize(dialog_.minimumSize().boundedTo(size));
        dialog_.resize(size);
        const QRect resized(client.topLeft(), size);
        dialog_.move(
            radon::PlaceFrameOnScreen(resized.marginsAdded(margins), resized, available, ratio));
    }

    QWidget& dialog_;
};

}  // namespace

// A printer as Print and its preview set it up, with the report they print:
// A4, the job named after the sheet ("day-report") in the queue and in the
// name a PDF printer gives it.
class TReportPrinter : public QPrinter {
public:
    TReportPrinter(PrintedReport report, const QString& sheetName) : report_(std::move(report)) {
        setPageSize(QPageSize(QPageSize::A4));
        setDocName(QFileInfo(sheetName).completeBaseName() + QStringLiteral("-report"));
    }
    const PrintedReport& Report() const { return report_; }

private:
    PrintedReport report_;
};

// A new file dialog for every command, so that nothing chosen in one (a
// selection in its list, a name offered for saving) becomes the answer of the
// next. It offers the sheet's folder and, for saving, `suggested` in it.
QString TSheetWindow::ChooseFile(const QString& filter, const QString& suffix,
                                 const QString& dialogName, const QString& suggested) {
    QFileDialog dialog(this);
    dialog.setObjectName(!dialogName.isEmpty() ? dialogName
                         : suffix.isEmpty()    ? QStringLiteral("OpenSheetDialog")
                                               : QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(suffix.isEmpty() ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(suffix.isEmpty() ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    // A file dialog's own size can be larger than a small screen at a high
    // scale, with its type row and buttons off the screen.
    radon::FitDialogToScreen(dialog, *this);
    new TKeepOnScreen(dialog);
    const int answer = dialog.exec();
    // The name field's completer can leave its list open over the window
    // once the dialog is gone (a name typed and Enter pressed); nothing of
    // a dialog outlives it, or the window is left inactive to a screen
    // reader.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup() != nullptr) completer->popup()->hide();
    }
    // Not every window system hands the activation back once the dialog has
    // gone; the shortcuts must reach the window again at once.
    activateWindow();
    if (answer != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

// Where to write what is made of the sheet: the dialog offers the sheet's
// name with `nameEnd` ("-results.csv"); the sheet itself is refused, as the
// command line refuses it, in its words ("the results would overwrite the
// sheet /data/a.csv"). Empty when the user cancelled.
QString TSheetWindow::ChooseDestination(const QString& filter, const QString& suffix,
                                        const QString& nameEnd, const char* what) {
    const QString sheet = sheetName_;
    QString name = ChooseFile(filter, suffix, {}, QFileInfo(sheet).completeBaseName() + nameEnd);
    if (!name.isEmpty() && SameFile(ToPath(name), ToPath(sheet))) {
        throw radon::Exception(std::string("the ") + what + " would overwrite the sheet " +
                               sheet.toStdString());
    }
    return name;
}

void TSheetWindow::SaveResults() {
    // The dialog may set off a new reading of the sheet (a field it takes
    // the focus from): the bytes saved are those of the evaluation shown now.
    const std::shared_ptr<const Evaluation> evaluation = done_;
    if (evaluation == nullptr) return;
    const QString name = ChooseDestination(tr("Results (*.csv)"), QStringLiteral("csv"),
                                           QStringLiteral("-results.csv"), "results");
    if (name.isEmpty()) return;
    radon::SaveWholeFile(ToPath(name), evaluation->results);
}

// The report of `evaluation` with the details the fields hold now, the
// levels read from their fields whether or not Enter was pressed in them.
std::string TSheetWindow::ReportHtml(const Evaluation& evaluation) {
    CommitReferenceLevel();
    details_->CommitFields();
    radon::ReportFields fields = details_->Fields();
    fields.referenceLevel = levelText_.toStdString();
    radon::ReportSettings settings = radon::ReadReportFields(fields);
    settings.lab = details_->Lab();
    return evaluation.session->Report(settings, {"radon-in-water", RADON_VERSION},
                                      static_cast<std::int64_t>(std::time(nullptr)));
}

std::optional<PrintedReport> TSheetWindow::ReportToPrint() {
    const std::shared_ptr<const Evaluation> evaluation = done_;
    if (evaluation == nullptr) return std::nullopt;
    std::string html = ReportHtml(*evaluation);
    return PrintedReport{std::move(html), details_->ReportNumber()};
}

std::unique_ptr<TReportPrinter> TSheetWindow::ReportPrinter() {
    std::optional<PrintedReport> report = ReportToPrint();
    if (!report) return nullptr;
    return std::make_unique<TReportPrinter>(std::move(*report), sheetName_);
}

void TSheetWindow::SaveReport() {
    const std::shared_ptr<const Evaluation> evaluation = done_;
    if (evaluation == nullptr) return;
    const std::string html = ReportHtml(*evaluation);
    const QString name = ChooseDestination(tr("Reports (*.html)"), QStringLiteral("html"),
                                           QStringLiteral("-report.html"), "report");
    if (name.isEmpty()) return;
    radon::SaveWholeFile(ToPath(name), html);
}

// The core's HTML laid out by the toolkit on A4, each page with its foot.
void TSheetWindow::ExportPdf() {
    const std::optional<PrintedReport> report = ReportToPrint();
    if (!report) return;
    const QString sheet = sheetName_;
    const QString name = ChooseDestination(tr("PDF documents (*.pdf)"), QStringLiteral("pdf"),
                                           QStringLiteral("-report.pdf"), "report");
    if (name.isEmpty()) return;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QFileInfo(sheet).fileName());
        PrintReportOn(*report, writer);
    }
    const QByteArray bytes = pdf.data();
    radon::SaveWholeFile(
        ToPath(name), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TSheetWindow::Print() {
    const std::unique_ptr<TReportPrinter> printer = ReportPrinter();
    if (printer == nullptr) return;
    QPrintDialog dialog(printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    const int answer = dialog.exec();
    // As after a file dialog: the window's shortcuts must work again at once.
    activateWindow();
    if (answer != QDialog::Accepted) return;
    PrintReportOn(printer->Report(), *printer);
}

// The pages Print would print, the same document with the same feet, laid
// out again for whatever page the preview is set to (and printed from it).
void TSheetWindow::PrintPreview() {
    const std::unique_ptr<TReportPrinter> printer = ReportPrinter();
    if (printer == nullptr) return;
    QPrintPreviewDialog dialog(printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    // Laying out runs inside the dialog's event loop: what it throws is
    // kept and reported once the dialog has gone, not passed through Qt.
    std::exception_ptr failure;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* shown) {
        if (failure) return;
        try {
            PrintReportOn(printer->Report(), *shown);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    radon::FitDialogToScreen(dialog, *this);
    new TKeepOnScreen(dialog);
    dialog.exec();
    activateWindow();
    if (failure) std::rethrow_exception(failure);
}
