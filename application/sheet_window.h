#pragma once

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "application/report_document.h"
#include "application/sheet_job.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSettings;
class QStackedLayout;
class QPushButton;
class QTableView;
class TReportDetails;
class TReportPrinter;
class QThread;
class TSheetResultsModel;

// The sample-sheet window's own icon, a variant of the calculator's, so that
// a dock tells the two windows apart.
extern const char SheetIconResource[];

// The sample-sheet window: a sheet opened from its menu, by a drop or from
// the command line is evaluated by the core on a worker thread, while the
// window stays responsive, with a progress bar and Cancel; its rows appear
// in a table. The results file, the report and its PDF are the core's: the
// results bytes as the command line writes them, the report's HTML as
// SheetReport makes it, the PDF and the printout that HTML laid out on A4.
//
// The table and what is saved belong to the last sheet evaluated: a sheet
// that cannot be evaluated is reported (in a box and in the status line,
// naming it) and leaves them as they were; a command saves, prints or
// exports the evaluation it began with, whatever a dialog it opens sets off.
// The levels are read from their fields when a command needs them, typed
// with Enter or not.
class TSheetWindow : public QMainWindow {
    Q_OBJECT

public:
    // With `settings`, the window takes the report's fields, the lab's file
    // and the last folder from them and keeps them there when it goes;
    // without, it remembers nothing between runs.
    explicit TSheetWindow(QWidget* parent = nullptr, QSettings* settings = nullptr);
    ~TSheetWindow() override;
    TSheetWindow(const TSheetWindow&) = delete;
    TSheetWindow& operator=(const TSheetWindow&) = delete;

    // Starts evaluating the sheet at `fileName`; configuration files its rows
    // name are read relative to its folder, as on the command line.
    void OpenSheet(const QString& fileName);
    bool Evaluating() const { return worker_ != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using Evaluation = TSheetJob;

    void CreateTable();
    void CreateMenus();
    void CreateHelpMenu();
    void Remember() const;
    void Restore();
    void ShowSheetHelp();
    void OpenCalculator();
    void SaveExampleSheet();
    void ChooseAndOpen();
    void Cancel();
    void Finished(const std::shared_ptr<Evaluation>& evaluation);
    void ReportFailureWhenFree();
    void ShowCounts();
    void UpdateActions();
    void ReferenceLevelEdited();
    double CommitReferenceLevel();
    void CopyRows();
    void SelectAllRows();
    void SortByHeader(int section);
    void ShowSortState();
    QString ChooseFile(const QString& filter, const QString& suffix, const QString& dialogName = {},
                       const QString& suggested = {});
    QString ChooseDestination(const QString& filter, const QString& suffix, const QString& nameEnd,
                              const char* what);
    void SaveResults();
    void SaveReport();
    void ExportPdf();
    void Print();
    void PrintPreview();
    std::string ReportHtml(const Evaluation& evaluation);
    // The report of the evaluation shown now, with the number the field
    // holds, for paper; none while no evaluation is done.
    std::optional<PrintedReport> ReportToPrint();
    // The same on a printer set up for it (Print, PrintPreview); null alike.
    std::unique_ptr<TReportPrinter> ReportPrinter();
    void StopWorker();

    TSheetResultsModel* model_;
    QTableView* table_;
    QStackedLayout* pages_ = nullptr;  // the empty window's help, then the table
    QLineEdit* referenceLevel_;
    TReportDetails* details_ = nullptr;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* counts_;
    QAction* saveResults_ = nullptr;
    QAction* saveReport_ = nullptr;
    QAction* exportPdf_ = nullptr;
    QAction* print_ = nullptr;
    QAction* printPreview_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* selectAll_ = nullptr;

    QThread* worker_ = nullptr;
    std::shared_ptr<Evaluation> running_;
    QString runningName_;  // the sheet being evaluated
    // The last evaluation that finished with results: its bytes, summary
    // and rows, and the sheet it read.
    std::shared_ptr<Evaluation> done_;
    QString sheetName_;
    // The last sheet's failure, shown in the status line until another sheet
    // is opened, and the one whose box is still to come (a dialog was open).
    QString failure_, unreported_;
    QString lastFolder_;
    QSettings* settings_;
    double level_ = 100;
    QString levelText_ = QStringLiteral("100");
};
