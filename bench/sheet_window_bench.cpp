// The sample-sheet window with a long sheet, as a user drives it: the sheet
// opened, then every column's header clicked twice (ascending, then
// descending), every row selected and copied, then the sheet opened again
// over its own table. For each step
// the wall time until the table shows its result and the longest the event
// loop went without turning (a 1 ms heartbeat timer's longest gap), which is
// how long the window stood frozen. Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
// Usage: sheet_window_bench [ROWS]   (1,000,000 unless given)
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "application/sheet_window.h"
#include "application/startup.h"

namespace {

// A sheet a lab might keep over years: sample names with numbers of every
// length, a few dozen locations, times across two years with their
// offsets, values over three decades, the uncertainty columns, and one row
// in fifty refused for an empty water volume.
void WriteSheet(const std::string& path, int rows) {
    std::ofstream out(path, std::ios::binary);
    out << "sample,location,water_volume_ml,air_volume_ml,correction,water_temperature_c,"
           "displayed_concentration_bq_m3,sampled_at,analysed_at,u_displayed_concentration_bq_m3,"
           "u_water_volume_ml,u_air_volume_ml,u_water_temperature_c,u_correction\n";
    std::mt19937 generator(41);
    const char* const prefixes[] = {"W", "S", "Brunnen ", "Probe-", "w"};
    const char* const places[] = {"Nord",    "Süd",    "Pumpenhaus", "Quelle",   "Hochbehälter",
                                  "Ost",     "West",   "Keller",     "Zisterne", "Öhringen",
                                  "Ägidien", "Aachen", "zentral",    "Uferweg",  "Bergwerk"};
    std::uniform_int_distribution<int> number(1, 999999), day(1, 28), month(1, 12), hour(6, 17),
        year(2025, 2026), value(500, 200000), pick(0, 1000);
    for (int row = 0; row < rows; ++row) {
        const int sampledDay = day(generator);
        const int sampledMonth = month(generator);
        const int sampledYear = year(generator);
        const int sampledHour = hour(generator);
        char sampled[96];
        char analysed[96];
        std::snprintf(sampled, sizeof sampled, "%04d-%02d-%02dT%02d:%02d+01:00", sampledYear,
                      sampledMonth, sampledDay, sampledHour, pick(generator) % 60);
        std::snprintf(analysed, sizeof analysed, "%04d-%02d-%02dT%02d:%02d+01:00", sampledYear,
                      sampledMonth, std::min(sampledDay + 1, 28), sampledHour + 1,
                      pick(generator) % 60);
        out << prefixes[static_cast<std::size_t>(pick(generator)) % std::size(prefixes)]
            << number(generator) << ","
            << places[static_cast<std::size_t>(pick(generator)) % std::size(places)] << " "
            << pick(generator) % 40 << "," << (row % 50 == 7 ? "" : "250") << ",640,1,11.5,"
            << value(generator) << "," << sampled << "," << analysed << ",5 %,1,2,0.5,1 %\n";
    }
}

// The longest gap between two turns of the event loop since Reset.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
        timer_.start();
        Reset();
    }
    void Reset() {
        last_.start();
        longest_ = 0;
    }
    double LongestMilliseconds() const { return static_cast<double>(longest_) / 1e6; }

private:
    void Beat() {
        longest_ = std::max(longest_, last_.nsecsElapsed());
        last_.start();
    }
    QTimer timer_;
    QElapsedTimer last_;
    qint64 longest_ = 0;
};

// Runs the event loop until `done` holds; false after `seconds`.
bool RunUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > qint64{seconds} * 1000) return false;
        // The heartbeat wakes the loop every millisecond.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the event loop run for `milliseconds` (QTest::qWait sleeps between
// its turns, which the heartbeat would count).
void Spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Step {
    double seconds, stallMilliseconds;
};

// Starts `action` from the event loop, as a click is, and measures until
// `done`.
Step Measure(Heartbeat& heartbeat, const std::function<void()>& action,
             const std::function<bool()>& done) {
    Spin(50);
    heartbeat.Reset();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(0, action);
    if (!RunUntil(done, 600)) {
        std::fprintf(stderr, "the window did not finish in 10 minutes\n");
        std::exit(1);
    }
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    // The loop's turn after the result, so that a stall that ends with it
    // is counted.
    Spin(20);
    return {seconds, heartbeat.LongestMilliseconds()};
}

void Print(const char* what, const Step& step) {
    std::printf("%-34s %8.3f s  longest stall %8.1f ms\n", what, step.seconds,
                step.stallMilliseconds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: sheet_window_bench [ROWS]\n");
        return 2;
    }
    radon::PrepareProcess();
    QApplication application(argc, argv);
    radon::PrepareApplication();
    QTemporaryDir folder;
    const QString sheet = folder.filePath(QStringLiteral("long.csv"));
    WriteSheet(sheet.toStdString(), rows);
    std::printf("sheet_window_bench: %d rows, platform %s\n", rows,
                qPrintable(QGuiApplication::platformName()));

    double worstStall = 0;
    {
        TSheetWindow window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "the window was never shown\n");
            return 1;
        }
        auto* table = window.findChild<QTableView*>(QStringLiteral("ResultsTable"));
        QHeaderView* header = table->horizontalHeader();
        Heartbeat heartbeat;
        const auto loaded = [&] {
            return !window.Evaluating() && table->model()->rowCount() == rows;
        };
        Step step = Measure(
            heartbeat, [&] { window.OpenSheet(sheet); }, loaded);
        Print("open and show", step);
        worstStall = std::max(worstStall, step.stallMilliseconds);

        const int sections = table->model()->columnCount();
        for (int section = 0; section < sections; ++section) {
            const QString heading = table->model()->headerData(section, Qt::Horizontal).toString();
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const auto click = [&, section] {
                    table->horizontalScrollBar()->setValue(header->sectionPosition(section));
                    const int x =
                        header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
                    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      QPoint(x, header->height() / 2));
                };
                // The arrow shows once the rows have the order it says.
                step = Measure(heartbeat, click, [&, section, order] {
                    return header->sortIndicatorSection() == section &&
                           header->sortIndicatorOrder() == order;
                });
                const std::string what =
                    "sort " + heading.toStdString() +
                    (order == Qt::AscendingOrder ? " ascending" : " descending");
                Print(what.c_str(), step);
                worstStall = std::max(worstStall, step.stallMilliseconds);
            }
        }
        // Every row selected and copied for a spreadsheet, by the keys.
        bool copied = false;
        step = Measure(
            heartbeat,
            [&] {
                table->setFocus();
                QTest::keySequence(table, QKeySequence::SelectAll);
                QTest::keySequence(table, QKeySequence::Copy);
                copied = true;
            },
            [&] { return copied; });
        Print("select all and copy", step);
        worstStall = std::max(worstStall, step.stallMilliseconds);
        // The same sheet again: the rows come in the sheet's order, no column
        // sorted, and the old rows go.
        step = Measure(
            heartbeat, [&] { window.OpenSheet(sheet); },
            [&] { return loaded() && header->sortIndicatorSection() == -1; });
        Print("open again over the table", step);
        worstStall = std::max(worstStall, step.stallMilliseconds);
    }
    std::printf("longest stall of all steps: %.1f ms\n", worstStall);
    radon::JoinWorkerThreads();
    return 0;
}
