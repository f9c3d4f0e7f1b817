// The desktop's evaluation of a sheet in the background: a sheet that is no
// regular file (a FIFO whose writer never comes, a device) is refused at
// once, so that the window's Cancel and closing it always answer.
#include "application/sheet_job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "file_test_support.h"
#include "files/messages.h"

namespace {

namespace fs = std::filesystem;

TEST(SheetJob, RefusesASheetThatIsNoRegularFileAtOnce) {
    const TemporaryFolder folder;
    const fs::path fifo = folder / "sheet.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& sheet : {fifo, fs::path("/dev/zero")}) {
        TSheetJob job;
        job.sheet = sheet;
        job.sheetName = sheet.filename().string();
        std::future<bool> done =
            std::async(std::launch::async, [&job] { return RunSheetJob(job, [](int) {}); });
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << sheet << ": the job still waits on the sheet";
            // A writer that comes and goes lets a waiting open and read end,
            // so that the test itself can finish.
            const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            job.cancelled = true;
            done.wait();
            continue;
        }
        EXPECT_TRUE(done.get()) << sheet;
        // Named by the file, as every failure of the window's sheet is.
        EXPECT_EQ(job.failure.toStdString(),
                  sheet.filename().string() + ": " + radon::NotARegularFileMessage)
            << sheet;
        EXPECT_TRUE(job.results.empty()) << sheet;
    }
}

TEST(SheetJob, EvaluatesARegularSheet) {
    const TemporaryFolder folder;
    const fs::path sheet = folder / "sheet.csv";
    const std::string text =
        "sample,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
        "displayed_concentration_bq_m3\nW1,100,130,1,22,1000\n";
    WriteBytes(sheet, std::vector<char>(text.begin(), text.end()));
    TSheetJob job;
    job.sheet = sheet;
    int lastStep = -1;
    EXPECT_TRUE(RunSheetJob(job, [&lastStep](int step) { lastStep = step; }));
    EXPECT_TRUE(job.failure.isEmpty()) << job.failure.toStdString();
    EXPECT_EQ(lastStep, SheetJobProgressSteps);
    EXPECT_NE(job.results.find("W1,100,130,1,22,1000,1.541,1.541,"), std::string::npos)
        << job.results;
    EXPECT_EQ(job.tableRows.size(), 1U);
}

}  // namespace
