#include "application/sheet_job.h"

#include <cerrno>
#include <fstream>

#include "arithmetic/errors.h"
#include "arithmetic/messages.h"
#include "configuration/configuration_file.h"
#include "configuration/file_errors.h"
#include "sheets/csv_reader.h"
#include "sheets/messages.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t PieceBytes = std::size_t{64} * 1024;

}  // namespace

bool RunSheetJob(TSheetJob& job, const std::function<void(int step)>& progress) noexcept {
    try {
        const fs::path folder = job.sheet.parent_path();
        std::ifstream input(job.sheet, std::ios::binary);
        if (!input) {
            throw radon::EInOutError(radon::InOutErrorCode(errno != 0 ? errno : ENOENT, job.sheet));
        }
        std::error_code error;
        const auto total = static_cast<double>(fs::file_size(job.sheet, error));
        radon::SessionSheet sheet;
        sheet.name = job.sheetName;
        sheet.reportColumns = job.reportColumns;
        // The rows' texts with the separator the session reads from the
        // header, known before the first row.
        const radon::SheetSession* reading = nullptr;
        sheet.eachRow = [&job, &reading](const radon::SheetRow& row) {
            job.tableRows.push_back(MakeTableRow(row, reading->Summary().decimalSeparator));
        };
        job.session = std::make_unique<radon::SheetSession>(
            std::move(sheet),
            [&folder](const std::string& name) {
                return radon::ReadSheetConfiguration(folder, name);
            },
            [&job](std::string_view bytes) { job.results.append(bytes); });
        reading = job.session.get();
        radon::SheetSession& evaluator = *job.session;
        std::string piece(PieceBytes, '\0');
        double read = 0;
        int shown = -1;
        while (input.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
               input.gcount() > 0) {
            if (job.cancelled) return false;
            const auto got = static_cast<std::size_t>(input.gcount());
            evaluator.Feed(std::string_view(piece).substr(0, got));
            read += static_cast<double>(got);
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
