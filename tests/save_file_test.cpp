// The files layer: a file saved in steps, whole or not at all, the rule of
// shared folders for every kind of target, and files that must be regular.
#include "files/save_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "files/file_errors.h"
#include "files/messages.h"
#include "files/regular_file.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FolderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path().filename());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string Text(const fs::path& path) {
    const std::vector<char> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

int CodeOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EInOutError& error) {
        return error.Code();
    }
    return 0;
}

// The target changes only at Commit; a save dropped before it (an exception
// in the work between the pieces) leaves the old file and nothing else.
TEST(SaveFile, ChangesTheFileOnlyAtCommit) {
    const TemporaryFolder folder;
    const fs::path file = folder / "results.csv";
    WriteBytes(file, {'o', 'l', 'd'});
    {
        SaveFile save(file);
        save.Open();
        save.Write("new ");
        save.Write("results");
        EXPECT_EQ(Text(file), "old");
        EXPECT_EQ(FolderEntries(folder.Path()).size(), 2U);  // the file and its replacement
    }
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"results.csv"});

    SaveFile save(file);
    save.Open();
    save.Write("new ");
    save.Write("results");
    save.Commit();
    EXPECT_EQ(Text(file), "new results");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"results.csv"});

    // A new file that is never committed is never there.
    {
        SaveFile fresh(folder / "fresh.csv");
        fresh.Open();
        fresh.Write("x");
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"results.csv"});
}

// A FIFO is written as a stream: its reader gets each piece as it is
// written, before the save is committed.
TEST(SaveFile, WritesAStreamAsThePiecesCome) {
    const TemporaryFolder folder;
    const fs::path fifo = folder / "stream";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CodeOf([&] { SaveFile(fifo).Open(); }), ENXIO);  // nobody reads: at once
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SaveFile save(fifo);
    save.Open();
    save.Write("first ");
    char received[16] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 6);
    save.Write("second");
    save.Commit();
    EXPECT_EQ(::read(reader, received, sizeof received), 6);
    ::close(reader);
}

// A link to a name of /proc that the kernel resolves to a pipe (a link to
// /dev/stdout, say) reaches the pipe, as the shell would.
TEST(SaveFile, ALinkToADescriptorOfProcReachesWhatItIsOpenOn) {
    const TemporaryFolder folder;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const fs::path link = folder / "out.csv";
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipe[1]), link);
    SaveWholeFile(link, "piped");
    ::close(pipe[1]);
    char received[16] = {};
    EXPECT_EQ(::read(pipe[0], received, sizeof received), 5);
    EXPECT_EQ(std::string(received), "piped");
    ::close(pipe[0]);
    EXPECT_TRUE(fs::is_symlink(link));
}

// In a sticky folder everyone may write to, nothing another user planted is
// followed or written, whatever it is: a link to a FIFO that has a reader, a
// link to a device (/dev/null stands in for a block device), a FIFO of
// theirs. Every save refuses with "Dateizugriff verweigert": SAVE's, and the
// results' and the report's. The user's own link is followed.
TEST(SaveFile, WritesNothingAnotherUserPlantedInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    const TemporaryFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path fifo = folder / "theirs.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink(fifo, shared / "to-fifo");
    fs::create_symlink("/dev/null", shared / "to-device");
    ASSERT_EQ(::mkfifo((shared / "planted.fifo").c_str(), 0666), 0);
    for (const char* name : {"to-fifo", "to-device"}) {
        ASSERT_EQ(::lchown((shared / name).c_str(), UnprivilegedId, UnprivilegedId), 0);
    }
    ASSERT_EQ(::chown((shared / "planted.fifo").c_str(), UnprivilegedId, UnprivilegedId), 0);
    const int plantedReader = ::open((shared / "planted.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(plantedReader, 0);

    for (const char* name : {"to-fifo", "to-device", "planted.fifo"}) {
        const fs::path target = shared / name;
        EXPECT_EQ(CodeOf([&] { SaveWholeFile(target, "results"); }), AccessDeniedCode) << name;
        EXPECT_EQ(CodeOf([&] { WriteConfigurationFile(target, TConfigurationRecord{}); }),
                  AccessDeniedCode)
            << name;
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO got bytes";
    EXPECT_LE(::read(plantedReader, &byte, 1), 0) << "the planted FIFO got bytes";

    fs::create_symlink(fifo, shared / "own");
    SaveWholeFile(shared / "own", "mine");
    char received[8] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 4);
    ::close(reader);
    ::close(plantedReader);
}

// A file that must be regular is refused at once when it is not, a FIFO
// without a writer included: the open does not wait for one.
TEST(RegularFileReader, RefusesWhatIsNoRegularFileAtOnce) {
    const TemporaryFolder folder;
    const fs::path fifo = folder / "lab.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, fs::path("/dev/null"), folder.Path()}) {
        const int status = RunInChild(
            [&] {
                ::alarm(10);
                try {
                    RegularFileReader reader(path);
                } catch (const EInOutError&) {
                    throw;
                } catch (const Exception& error) {
                    if (std::string(error.what()) == NotARegularFileMessage) ::_exit(42);
                }
            },
            false);
        EXPECT_EQ(status, 42) << path;
    }
    EXPECT_EQ(CodeOf([&] { RegularFileReader reader(folder / "missing"); }), FileNotFoundCode);

    const fs::path file = folder / "lab.txt";
    WriteBytes(file, std::vector<char>(70000, 'a'));
    RegularFileReader reader(file);
    EXPECT_EQ(reader.Size(), 70000U);
    std::size_t read = 0;
    for (std::string_view piece = reader.Read(); !piece.empty(); piece = reader.Read()) {
        read += piece.size();
    }
    EXPECT_EQ(read, 70000U);
}

}  // namespace
}  // namespace radon
