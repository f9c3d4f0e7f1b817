// The sample-sheet window's Help menu and example sheet, its way to the
// calculator and what it keeps between runs.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>

#include "application/error_report.h"
#include "application/report_details.h"
#include "application/sheet_help.h"
#include "application/sheet_results_model.h"
#include "application/sheet_window.h"
#include "configuration/configuration_file.h"
#include "files/save_file.h"
#include "sheets/sheet_session.h"

void TSheetWindow::CreateHelpMenu() {
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* holds = help->addAction(tr("What a sheet &holds"));
    holds->setObjectName(QStringLiteral("SheetHelpAction"));
    holds->setShortcut(QKeySequence::HelpContents);
    connect(holds, &QAction::triggered, this, &TSheetWindow::ShowSheetHelp);
    QAction* example = help->addAction(tr("Save and open the e&xample sheet…"));
    example->setObjectName(QStringLiteral("ExampleSheetAction"));
    connect(example, &QAction::triggered, this,
            [this] { radon::RunCommand(this, [this] { SaveExampleSheet(); }); });
    QAction* about = help->addAction(tr("&About"));
    about->setObjectName(QStringLiteral("AboutAction"));
    connect(about, &QAction::triggered, this, [this] { ShowAboutSheets(this); });
}

// The example sheet, compiled in, saved where the user chooses (a sheet to
// edit, and the results and report beside it) and opened from there.
void TSheetWindow::SaveExampleSheet() {
    QFile example(QStringLiteral(":/example-sheet.csv"));
    if (!example.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = example.readAll();
    const QString name = ChooseFile(tr("Sample sheets (*.csv)"), QStringLiteral("csv"), {},
                                    QStringLiteral("example-sheet.csv"));
    if (name.isEmpty()) return;
    radon::SaveWholeFile(
        ToPath(name), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    OpenSheet(name);
}

void TSheetWindow::ShowSheetHelp() {
    QMessageBox box(QMessageBox::Information, windowTitle(), SheetHelpText(), QMessageBox::Ok,
                    this);
    box.exec();
}

// The calculator starts as a process of its own, as its menu entry starts
// it: its window keeps nothing of this one.
void TSheetWindow::OpenCalculator() {
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
        throw radon::Exception(
            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString() +
            ": cannot be started");
    }
}

// The reference level as last read (a level edited by hand into no level is
// left at the start's), the report's fields, the last folder.
void TSheetWindow::Restore() {
    if (settings_ == nullptr) return;
    const QString level = settings_->value(QStringLiteral("report/referenceLevel")).toString();
    if (!level.isEmpty()) {
        try {
            level_ = radon::ReadLevelField(radon::ReportField::ReferenceLevel, level.toStdString());
            levelText_ = level;
            referenceLevel_->setText(level);
            model_->SetReferenceLevel(level_);
        } catch (const radon::Exception&) {
        }
    }
    details_->Restore(*settings_);
    lastFolder_ = settings_->value(QStringLiteral("lastFolder")).toString();
}

void TSheetWindow::Remember() const {
    if (settings_ == nullptr) return;
    settings_->setValue(QStringLiteral("report/referenceLevel"), levelText_);
    details_->Remember(*settings_);
    settings_->setValue(QStringLiteral("lastFolder"), lastFolder_);
    settings_->sync();
}
