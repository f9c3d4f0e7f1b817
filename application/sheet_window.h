#pragma once

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "application/sheet_job.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TReportDetails;
class QThread;
class TSheetResultsModel;

// The sample-sheet window: a sheet opened from its menu, by a drop or from
// the command line is evaluated by the core on a worker thread, while the
// window stays responsive, with a progress bar and Cancel; its rows appear
// in a table. The results file, the report and its PDF are the core's: the
// results bytes as the command line writes them, the report's HTML as
// SheetReport makes it, the PDF and the printout that HTML laid out on A4.
class TSheetWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit TSheetWindow(QWidget* parent = nullptr);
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

    void CreateMenus();
    void ChooseAndOpen();
    void Cancel();
    void Finished(const std::shared_ptr<Evaluation>& evaluation);
    void ShowCounts();
    void ReferenceLevelEdited();
    QString ChooseFile(const QString& filter, const QString& suffix,
                       const QString& dialogName = {});
    void SaveResults();
    void SaveReport();
    void ExportPdf();
    void Print();
    std::string ReportHtml() const;
    void StopWorker();

    TSheetResultsModel* model_;
    QTableView* table_;
    QLineEdit* referenceLevel_;
    TReportDetails* details_ = nullptr;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* counts_;
    QAction* saveResults_ = nullptr;
    QAction* saveReport_ = nullptr;
    QAction* exportPdf_ = nullptr;
    QAction* print_ = nullptr;

    QThread* worker_ = nullptr;
    std::shared_ptr<Evaluation> running_;
    // The last finished evaluation: its results bytes, summary and rows.
    std::shared_ptr<Evaluation> done_;
    QString sheetName_;
    QString lastFolder_;
    double level_ = 100;
    QString levelText_ = QStringLiteral("100");
};
