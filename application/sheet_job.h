#pragma once

#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/sheet_results_model.h"
#include "sheets/sample_sheet.h"
#include "sheets/sheet_session.h"

// One evaluation of a sheet, shared by the window and its worker thread: the
// worker writes everything but `cancelled` before it hands the job back, and
// the window reads them only after that.
struct TSheetJob {
    std::atomic<bool> cancelled = false;
    std::filesystem::path sheet;
    std::string sheetName;                   // as a failure names it
    std::vector<std::string> reportColumns;  // the further columns the report shows
    std::string results;                     // the command line's results bytes
    // The sheet read: its summary, the rows a report holds, the report.
    std::unique_ptr<radon::SheetSession> session;
    std::vector<TSheetTableRow> tableRows;  // every row, for the table
    QString failure;                        // the message of an evaluation that failed
};

inline std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(name.toStdString());
}

// The progress RunSheetJob reports runs from 0 to this.
inline constexpr int SheetJobProgressSteps = 1000;

// Evaluates `job.sheet` as `radon-in-water-cli evaluate` does, configuration
// files read relative to the sheet's folder, reading it in pieces and
// calling `progress` whenever the share read changes by a step. Looks at
// `cancelled` before each piece. Returns false when cancelled; otherwise
// true, with the results or, for a sheet that cannot be evaluated, the
// core's message in `failure` after `sheetName` (and the line, where the
// sheet has one): "/data/a.csv: Datei nicht gefunden". Throws nothing.
bool RunSheetJob(TSheetJob& job, const std::function<void(int step)>& progress) noexcept;
