#include "application/sheet_job.h"

#include "arithmetic/errors.h"
#include "arithmetic/messages.h"
#include "configuration/configuration_file.h"
#include "files/regular_file.h"

namespace fs = std::filesystem;

bool RunSheetJob(TSheetJob& job, const std::function<void(int step)>& progress) noexcept {
    try {
        const fs::path folder = job.sheet.parent_path();
        // Only a regular file, opened without blocking: a FIFO or a device
        // could hold the worker in an open or a read that Cancel and closing
        // the window cannot end.
        radon::RegularFileReader input(job.sheet);
        const auto total = static_cast<double>(input.Size());
        radon::SheetOptions options;
        options.keepRows = true;
        options.reportColumns = job.reportColumns;
        options.eachRow = [&job](const radon::SheetRow& row) {
            job.tableRows.push_back(MakeTableRow(row));
        };
        radon::SheetEvaluator evaluator(
            options,
            [&folder](const std::string& name) {
                return radon::ReadSheetConfiguration(folder, name);
            },
            [&job](std::string_view bytes) { job.results.append(bytes); });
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
        job.summary = evaluator.Summary();
        job.rows = evaluator.Rows();
    } catch (const std::exception& error) {
        job.results.clear();
        job.failure = QString::fromUtf8(error.what());
    } catch (...) {
        job.results.clear();
        job.failure = QString::fromUtf8(radon::UnknownErrorMessage);
    }
    return !job.cancelled;
}
