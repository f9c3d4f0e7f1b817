#include "application/sheet_job.h"

#include "arithmetic/errors.h"
#include "arithmetic/messages.h"
#include "configuration/configuration_file.h"
#include "files/regular_file.h"
#include "sheets/csv_reader.h"
#include "sheets/messages.h"
#include "sheets/sha256.h"

namespace fs = std::filesystem;

bool RunSheetJob(TSheetJob& job, const std::function<void(int step)>& progress) noexcept {
    try {
        const fs::path folder = job.sheet.parent_path();
        // Only a regular file, opened without blocking: a FIFO or a device
        // could hold the worker in an open or a read that Cancel and closing
        // the window cannot end.
        radon::RegularFileReader input(job.sheet);
        const auto total = static_cast<double>(input.Size());
        radon::SessionSheet sheet;
        sheet.name = job.sheetName;
        sheet.reportColumns = job.reportColumns;
        // The report lists each configuration file a row used with its
        // SHA-256, asked for when the report is made (after this function).
        sheet.configurationSha256 = [folder](const std::string& name) {
            return radon::SheetConfigurationSha256(folder, name);
        };
        // The rows' texts with the separator the session reads from the
        // header, known before the first row.
        const radon::SheetSession* reading = nullptr;
        sheet.eachRow = [&job, &reading](const radon::SheetRow& row) {
            job.tableRows.push_back(MakeTableRow(row, reading->Summary().decimalSeparator));
        };
        job.session = std::make_unique<radon::SheetSession>(
            std::move(sheet),
            [folder](const std::string& name) {
                return radon::ReadSheetConfiguration(folder, name);
            },
            [&job](std::string_view bytes) { job.results.append(bytes); });
        reading = job.session.get();
        radon::SheetSession& evaluator = *job.session;
        double read = 0;
        int shown = -1;
        for (std::string_view piece = input.Read(); !piece.empty(); piece = input.Read()) {
            if (job.cancelled) return false;
            evaluator.Feed(piece);
            read += static_cast<double>(piece.size());
            const int step = total > 0 ? static_cast<int>(read / total * SheetJobProgressSteps) : 0;
            if (step != shown) {
                shown = step;
                progress(step);
            }
        }
        evaluator.Finish();
    } catch (const std::exception& error) {
        job.results.clear();
        job.session.reset();
        job.failure = QString::fromStdString(radon::SheetFailureMessage(job.sheetName, error));
    } catch (...) {
        job.results.clear();
        job.session.reset();
        job.failure =
            QString::fromStdString(radon::FileMessage(job.sheetName, radon::UnknownErrorMessage));
    }
    return !job.cancelled;
}
