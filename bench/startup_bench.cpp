// Start-up of the program beside a minimal Qt window with the same number of
// widgets: time from starting the process until its window is exposed, and
// the process's peak memory, as medians of repeated alternating runs on Qt's
// offscreen platform, or on PLATFORM (xcb under Xvfb: a real X server's round
// trips). Usage: startup_bench PROGRAM BASELINE [RUNS [PLATFORM]]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. RunOnce hands it to posix_spawn, which is how the
// QT_QPA_PLATFORM set in main reaches both programs.
extern char** environ;

namespace {

struct Sample {
    double milliseconds;
    long peakKilobytes;
};

// Measures one run through a pipe that serves as the child's standard output: the first bytes to
// arrive mark the exposed window. Any failure ends the whole benchmark, so no partial sample
// enters a median.
Sample RunOnce(const char* program) {
    int channel[2];
    if (::pipe(channel) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program, &actions, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        std::exit(1);
    }
    ::close(channel[1]);
    char buffer[64];
    // Blocks until the child writes. The parent's write end is closed by now, so a child that ends
    // silently gives end of file (0) here instead of a wait without end.
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    // Taken before waiting for the child, so its shutdown is not part of the start-up time.
    const auto exposed = std::chrono::steady_clock::now();
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    // Output alone is not enough: a child that reported but then crashed or returned non-zero is
    // rejected too.
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not report its window\n", program);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(exposed - start).count(), usage.ru_maxrss};
}

// Sorts its own copy, so the caller's order stays. With an even count it takes the upper middle
// value: of 4 values, index 2, the third smallest.
template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM BASELINE [RUNS [PLATFORM]]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    const char* const platform = argc > 4 ? argv[4] : "offscreen";
    ::setenv("QT_QPA_PLATFORM", platform, 1);
    std::vector<double> programTimes, baselineTimes;
    std::vector<long> programMemory, baselineMemory;
    RunOnce(argv[1]);  // warm the file cache for both
    RunOnce(argv[2]);
    for (int i = 0; i < runs; ++i) {
        const Sample program = RunOnce(argv[1]);
        const Sample baseline = RunOnce(argv[2]);
        programTimes.push_back(program.milliseconds);
        programMemory.push_back(program.peakKilobytes);
        baselineTimes.push_back(baseline.milliseconds);
        baselineMemory.push_back(baseline.peakKilobytes);
    }
    const double programTime = Median(programTimes), baselineTime = Median(baselineTimes);
    const long programPeak = Median(programMemory), baselinePeak = Median(baselineMemory);
    std::printf("medians of %d alternating runs, %s platform\n", runs, platform);
    std::printf("%-10s %10s %14s\n", "", "start (ms)", "peak (KiB)");
    std::printf("%-10s %10.1f %14ld\n", "program", programTime, programPeak);
    std::printf("%-10s %10.1f %14ld\n", "baseline", baselineTime, baselinePeak);
    std::printf("ratio      %10.2f %14.2f   (aim: at most 1.20 and 1.10)\n",
                programTime / baselineTime,
                static_cast<double>(programPeak) / static_cast<double>(baselinePeak));
    return 0;
}
