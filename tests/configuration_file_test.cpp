#include "configuration/configuration_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>

#include "file_test_support.h"

namespace radon {
namespace {

namespace fs = std::filesystem;

const fs::path DataFolder = RADON_TEST_DATA_DIR;

const TConfigurationRecord StartUpRecord{100, 130, 1,
                                         "Tolvex (internal volume 130 ml)\r\nBubbler 100 ml\r\n"};
const TConfigurationRecord OtherRecord{250, 75.5, 0.987, "Brunnen Süd\r\nzweite Zeile"};

int CodeOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.what(), InOutErrorMessage(error.code()));
        return error.code();
    }
    return 0;
}

std::vector<fs::path> FolderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename());
    return entries;
}

TEST(InOutErrorMessage, GivesEachCodeItsText) {
    const struct {
        int code;
        const char* message;
    } rows[] = {
        {2, "Datei nicht gefunden"},
        {3, "Ungültiger Dateiname"},
        {4, "Zu viele geöffnete Dateien"},
        {5, "Dateizugriff verweigert"},
        {100, "Versuch hinter dem Dateiende zu lesen"},
        {101, "Zu wenig Speicherplatz"},
        {21, "E/A-Fehler 21"},
        {28, "E/A-Fehler 28"},
        {1234, "E/A-Fehler 1234"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(InOutErrorMessage(row.code), row.message) << row.code;
        const EInOutError error(row.code);
        EXPECT_EQ(error.code(), row.code);
        EXPECT_STREQ(error.what(), row.message);
    }
}

TEST(InOutErrorCode, MapsSystemErrorNumbers) {
    TemporaryFolder folder;
    EXPECT_EQ(InOutErrorCode(ENOENT, folder / "missing.wsa"), FileNotFoundCode);
    EXPECT_EQ(InOutErrorCode(ENOENT, folder / "no-folder" / "missing.wsa"), PathNotFoundCode);
    EXPECT_EQ(InOutErrorCode(ENOENT, "relative.wsa"), FileNotFoundCode);
    EXPECT_EQ(InOutErrorCode(EMFILE, "x"), TooManyOpenFilesCode);
    EXPECT_EQ(InOutErrorCode(ENFILE, "x"), TooManyOpenFilesCode);
    EXPECT_EQ(InOutErrorCode(EACCES, "x"), AccessDeniedCode);
    EXPECT_EQ(InOutErrorCode(EPERM, "x"), AccessDeniedCode);
    EXPECT_EQ(InOutErrorCode(EROFS, "x"), AccessDeniedCode);
    EXPECT_EQ(InOutErrorCode(ENOSPC, "x"), ENOSPC);
    EXPECT_EQ(InOutErrorCode(EISDIR, "x"), EISDIR);
}

TEST(ConfigurationFile, WritesExactlyTheRecordAndReadsItBack) {
    TemporaryFolder folder;
    const fs::path file = folder / "startup.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    // Byte for byte what an independent encoder made.
    EXPECT_EQ(ReadBytes(file), ReadBytes(DataFolder / "startup.wsa"));
    EXPECT_EQ(ReadConfigurationFile(file), StartUpRecord);

    // Overwriting replaces the content entirely and leaves nothing beside it.
    WriteConfigurationFile(file, OtherRecord);
    EXPECT_EQ(ReadConfigurationFile(file), OtherRecord);
    EXPECT_EQ(fs::file_size(file), ConfigurationRecordSize);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<fs::path>{"startup.wsa"});
}

TEST(ConfigurationFile, SameFieldsGiveFilesEqualInTheirMeaningfulBytes) {
    TemporaryFolder folder;
    WriteConfigurationFile(folder / "a.wsa", OtherRecord);
    WriteConfigurationFile(folder / "b.wsa", OtherRecord);
    const auto a = ReadBytes(folder / "a.wsa");
    const auto b = ReadBytes(folder / "b.wsa");
    const std::size_t meaningful =
        DescriptionOffset + static_cast<unsigned char>(a[DescriptionLengthOffset]);
    EXPECT_TRUE(
        std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(meaningful), b.begin()));
}

TEST(ConfigurationFile, ReadsTheFixtures) {
    EXPECT_EQ(ReadConfigurationFile(DataFolder / "startup.wsa"), StartUpRecord);

    const TConfigurationRecord long_ = ReadConfigurationFile(DataFolder / "long.wsa");
    EXPECT_EQ(long_, (TConfigurationRecord{100.5, 130, 0.987, "Brunnen Süd"}));

    const TConfigurationRecord infinite = ReadConfigurationFile(DataFolder / "infinite.wsa");
    EXPECT_EQ(infinite.WaterVolume, std::numeric_limits<double>::infinity());
    EXPECT_EQ(infinite.AirVolume, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(infinite.Correction));
    EXPECT_EQ(infinite.Description, "");
}

TEST(ConfigurationFile, ReportsReadFailuresWithTheirCodes) {
    TemporaryFolder folder;
    fs::create_directory(folder / "folder.wsa");
    const struct {
        const char* name;
        fs::path path;
        int code;
    } rows[] = {
        {"a file one byte short", DataFolder / "short.wsa", ReadPastEndCode},
        {"an empty file", "/dev/null", ReadPastEndCode},
        {"a missing file", folder / "missing.wsa", FileNotFoundCode},
        {"a missing folder", folder / "missing" / "missing.wsa", PathNotFoundCode},
        {"a directory", folder / "folder.wsa", EISDIR},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CodeOf([&] { ReadConfigurationFile(row.path); }), row.code) << row.name;
    }
}

TEST(ConfigurationFile, ReportsWriteFailuresWithTheirCodes) {
    TemporaryFolder folder;
    fs::create_directory(folder / "folder.wsa");
    EXPECT_EQ(CodeOf([&] { WriteConfigurationFile(folder / "missing" / "x.wsa", StartUpRecord); }),
              PathNotFoundCode);
    EXPECT_EQ(CodeOf([&] { WriteConfigurationFile(folder / "folder.wsa", StartUpRecord); }),
              EISDIR);
    EXPECT_TRUE(fs::is_directory(folder / "folder.wsa"));
}

TEST(ConfigurationFile, RefusedSaveFailsWithAccessDeniedAndChangesNothing) {
    TemporaryFolder folder;
    const fs::path file = folder / "protected.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    fs::permissions(file, fs::perms(0444));
    const auto before = ReadBytes(file);

    const int status = RunInChild([&] { WriteConfigurationFile(file, OtherRecord); }, true);
    EXPECT_EQ(status, AccessDeniedCode);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<fs::path>{"protected.wsa"});

    // The overwrite probe fails for it, but it still loads: reading needs read access only.
    EXPECT_EQ(RunInChild(
                  [&] {
                      if (ExistingFileOpens(file)) throw EInOutError(0);
                  },
                  true),
              ChildSucceeded);
    EXPECT_EQ(RunInChild(
                  [&] {
                      if (ReadConfigurationFile(file) != StartUpRecord) throw EInOutError(1);
                  },
                  true),
              ChildSucceeded);
}

TEST(ConfigurationFile, SaveIntoAFolderWithoutWriteAccessFailsWithAccessDenied) {
    TemporaryFolder folder;
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms(0555));
    const int status = RunInChild(
        [&] { WriteConfigurationFile(folder / "locked" / "new.wsa", StartUpRecord); }, true);
    EXPECT_EQ(status, AccessDeniedCode);
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
}

TEST(ConfigurationFile, WritableFileInALockedFolderIsWrittenInPlace) {
    TemporaryFolder folder;
    fs::create_directory(folder / "locked");
    const fs::path file = folder / "locked" / "shared.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    fs::permissions(file, fs::perms(0666));
    fs::permissions(folder / "locked", fs::perms(0555));

    EXPECT_EQ(RunInChild([&] { WriteConfigurationFile(file, OtherRecord); }, true), ChildSucceeded);
    EXPECT_EQ(ReadConfigurationFile(file), OtherRecord);
    EXPECT_EQ(FolderEntries(folder / "locked"), std::vector<fs::path>{"shared.wsa"});
}

// A save that fails part-way must leave the configuration it replaces intact.
// The child may write at most 100 bytes to any file, so the record's one
// write comes back short, as on a full disk.
TEST(ConfigurationFile, SaveThatFailsPartWayKeepsTheOldFile) {
    TemporaryFolder folder;
    const fs::path file = folder / "precious.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    const auto before = ReadBytes(file);

    for (const rlim_t limit : {rlim_t{100}, rlim_t{0}}) {
        const int status = RunInChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit fileSize{limit, limit};
                if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) std::abort();
                WriteConfigurationFile(file, OtherRecord);
            },
            false);
        // A short write is 101; no byte at all is the system's "file too large".
        EXPECT_EQ(status, limit > 0 ? ShortWriteCode : EFBIG) << "limit " << limit;
        EXPECT_EQ(ReadBytes(file), before) << "limit " << limit;
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<fs::path>{"precious.wsa"})
            << "limit " << limit;
    }
}

TEST(ConfigurationFile, SaveKeepsPermissionBitsAndSymbolicLinks) {
    TemporaryFolder folder;
    const fs::path file = folder / "shared.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    fs::permissions(file, fs::perms(0640));
    WriteConfigurationFile(file, OtherRecord);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));

    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "target.wsa";
    WriteConfigurationFile(target, StartUpRecord);
    const fs::path link = folder / "link.wsa";
    fs::create_symlink("real/target.wsa", link);
    WriteConfigurationFile(link, OtherRecord);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadConfigurationFile(target), OtherRecord);
}

TEST(ConfigurationFile, NewFileFollowsTheUmask) {
    TemporaryFolder folder;
    const mode_t previous = ::umask(022);
    WriteConfigurationFile(folder / "new.wsa", StartUpRecord);
    ::umask(previous);
    EXPECT_EQ(fs::status(folder / "new.wsa").permissions(), fs::perms(0644));
}

TEST(ExistingFileOpens, IsTrueOnlyForAnExistingReadWriteFile) {
    TemporaryFolder folder;
    WriteConfigurationFile(folder / "there.wsa", StartUpRecord);
    fs::create_directory(folder / "folder.wsa");
    EXPECT_TRUE(ExistingFileOpens(folder / "there.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "missing.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "missing" / "missing.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "folder.wsa"));
}

}  // namespace
}  // namespace radon
