#include "configuration/configuration_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "expected_texts.h"
#include "file_test_support.h"
#include "files/save_file.h"
#include "test_support.h"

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
        EXPECT_EQ(error.what(), InOutErrorMessage(error.Code()));
        return error.Code();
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
        std::string message;
    } rows[] = {
        {2, expected::FileNotFound},        {3, expected::PathNotFound},
        {4, expected::TooManyOpenFiles},    {5, expected::AccessDenied},
        {100, expected::ReadPastEnd},       {101, expected::ShortWrite},
        {21, expected::InOutError(21)},     {28, expected::InOutError(28)},
        {1234, expected::InOutError(1234)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(InOutErrorMessage(row.code), row.message) << row.code;
        const EInOutError error(row.code);
        EXPECT_EQ(error.Code(), row.code);
        EXPECT_EQ(error.what(), row.message);
    }
}

TEST(InOutErrorCode, MapsSystemErrorNumbers) {
    TemporaryFolder folder;
    const struct {
        const char* name;
        int errorNumber;
        fs::path path;
        int code;
    } rows[] = {
        {"missing file", ENOENT, folder / "missing.wsa", FileNotFoundCode},
        {"missing folder", ENOENT, folder / "no-folder" / "missing.wsa", PathNotFoundCode},
        {"relative name", ENOENT, "relative.wsa", FileNotFoundCode},
        {"EMFILE", EMFILE, "x", TooManyOpenFilesCode},
        {"ENFILE", ENFILE, "x", TooManyOpenFilesCode},
        {"EACCES", EACCES, "x", AccessDeniedCode},
        {"EPERM", EPERM, "x", AccessDeniedCode},
        {"EROFS", EROFS, "x", AccessDeniedCode},
        {"full disk", ENOSPC, "x", ShortWriteCode},
        {"full quota", EDQUOT, "x", ShortWriteCode},
        {"file-size limit", EFBIG, "x", ShortWriteCode},
        {"EISDIR", EISDIR, "x", EISDIR},
        // System numbers that equal a code of a named condition must not
        // show that condition's text.
        {"ESRCH", ESRCH, "x", CollidingErrorCodeBase + ESRCH},
        {"EINTR", EINTR, "x", CollidingErrorCodeBase + EINTR},
        {"EIO", EIO, "x", CollidingErrorCodeBase + EIO},
        {"ENETDOWN", ENETDOWN, "x", CollidingErrorCodeBase + ENETDOWN},
        {"ENETUNREACH", ENETUNREACH, "x", CollidingErrorCodeBase + ENETUNREACH},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(InOutErrorCode(row.errorNumber, row.path), row.code) << row.name;
    }
    EXPECT_EQ(InOutErrorMessage(InOutErrorCode(EIO, "x")), expected::InOutError(1005));
}

// Every error number a system can give either names its own condition or
// shows "E/A-Fehler" with a number: never the text of another condition.
TEST(InOutErrorCode, NoOtherErrorShowsTheTextOfANamedCondition) {
    const std::set<int> named = {ENOENT, EMFILE, ENFILE, EACCES, EPERM,
                                 EROFS,  ENOSPC, EDQUOT, EFBIG};
    for (int errorNumber = 1; errorNumber < 200; ++errorNumber) {
        if (named.count(errorNumber) != 0) continue;
        EXPECT_EQ(InOutErrorMessage(InOutErrorCode(errorNumber, "x"))
                      .rfind(expected::InOutErrorPrefix, 0),
                  0U)
            << errorNumber;
    }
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
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"startup.wsa"});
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

    const TConfigurationRecord longRecord = ReadConfigurationFile(DataFolder / "long.wsa");
    EXPECT_EQ(longRecord, (TConfigurationRecord{100.5, 130, 0.987, "Brunnen Süd"}));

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
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"protected.wsa"});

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
        // A short write and no byte at all are both "Zu wenig Speicherplatz".
        EXPECT_EQ(status, ShortWriteCode) << "limit " << limit;
        EXPECT_EQ(ReadBytes(file), before) << "limit " << limit;
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<fs::path>{"precious.wsa"})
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

TEST(ExistingFileOpens, IsTrueForAnExistingFileThatOpensForWriting) {
    TemporaryFolder folder;
    WriteConfigurationFile(folder / "there.wsa", StartUpRecord);
    fs::create_directory(folder / "folder.wsa");
    EXPECT_TRUE(ExistingFileOpens(folder / "there.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "missing.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "missing" / "missing.wsa"));
    EXPECT_FALSE(ExistingFileOpens(folder / "folder.wsa"));

    // A file its user may write but not read would still be replaced: the
    // question must come all the same.
    WriteConfigurationFile(folder / "write-only.wsa", StartUpRecord);
    fs::permissions(folder / "write-only.wsa", fs::perms(0222));
    EXPECT_EQ(RunInChild(
                  [&] {
                      if (!ExistingFileOpens(folder / "write-only.wsa")) throw EInOutError(1);
                  },
                  true),
              ChildSucceeded);
}

// Exit statuses of the children below that check a file themselves.
constexpr int ChildFoundFileChanged = 240;
constexpr int ChildFoundLeftovers = 241;
constexpr int ChildCannotMount = 242;

bool FileIsRecord(const fs::path& path, const TConfigurationRecord& record) {
    const ConfigurationBytes expected = EncodeConfigurationRecord(record);
    const auto bytes = ReadBytes(path);
    return bytes.size() == expected.size() &&
           std::equal(bytes.begin(), bytes.end(), expected.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Saves `record` over `file` in a child that may write at most 100 bytes to
// any file; returns its status.
int SaveUnderFileSizeLimit(const fs::path& file, const TConfigurationRecord& record) {
    return RunInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{100, 100};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) std::abort();
            WriteConfigurationFile(file, record);
        },
        false);
}

// A temporary name must fit whatever name the target has: a name of 255
// bytes, or a path a few bytes short of the system's limit. Had the save
// fallen back to overwriting in place, the file-size limit would leave a
// 100-byte file.
TEST(ConfigurationFile, LongNamesAreReplacedSafelyToo) {
    TemporaryFolder folder;
    fs::path deep = folder.Path();
    constexpr std::size_t PathLength = PATH_MAX - 6;  // 8 more bytes would not fit
    while (deep.string().size() + 1 + 200 + 1 + 50 < PathLength) {
        deep /= std::string(200, 'd');
        fs::create_directory(deep);
    }
    const fs::path nearLimit = deep / std::string(PathLength - deep.string().size() - 1, 'n');
    ASSERT_EQ(nearLimit.string().size(), PathLength);
    const struct {
        const char* name;
        fs::path file;
    } rows[] = {
        {"a 255-byte name", folder / std::string(NAME_MAX, 'x')},
        {"a 255-byte name of two-byte characters", folder / (Repeated("ü", 127) + "x")},
        {"a path near the limit", nearLimit},
    };
    for (const auto& row : rows) {
        WriteConfigurationFile(row.file, StartUpRecord);
        EXPECT_EQ(SaveUnderFileSizeLimit(row.file, OtherRecord), ShortWriteCode) << row.name;
        EXPECT_TRUE(FileIsRecord(row.file, StartUpRecord)) << row.name;
        WriteConfigurationFile(row.file, OtherRecord);
        EXPECT_TRUE(FileIsRecord(row.file, OtherRecord)) << row.name;
        for (const fs::path& entry : FolderEntries(row.file.parent_path())) {
            EXPECT_NE(entry.string().front(), '.') << row.name << ": a temporary file was left";
        }
        fs::remove(row.file);
    }
}

// Every name of a file with several (hard links) must see the new record,
// and a failing save must leave it whole: it is written in place, never
// emptied first.
TEST(ConfigurationFile, HardLinkedFileIsWrittenInPlace) {
    TemporaryFolder folder;
    const fs::path file = folder / "linked.wsa";
    const fs::path otherName = folder / "other-name.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    fs::create_hard_link(file, otherName);

    EXPECT_EQ(SaveUnderFileSizeLimit(file, OtherRecord), ShortWriteCode);
    EXPECT_TRUE(FileIsRecord(file, StartUpRecord));

    WriteConfigurationFile(file, OtherRecord);
    EXPECT_TRUE(FileIsRecord(otherName, OtherRecord));
    EXPECT_EQ(fs::hard_link_count(file), 2U);

    // A longer file is cut to the record only after the record is there.
    WriteBytes(otherName, std::vector<char>(400, 'a'));
    WriteConfigurationFile(file, StartUpRecord);
    EXPECT_TRUE(FileIsRecord(otherName, StartUpRecord));
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 2U);
}

// Somebody else's file in a shared folder with the sticky bit (as /tmp): the
// folder lets nobody replace it, but the file itself is writable to all, so
// the save writes it in place, as the shell's ">" would.
TEST(ConfigurationFile, OtherUsersWritableFileInAStickyFolderIsSaved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
    TemporaryFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path file = shared / "theirs.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    ASSERT_EQ(::chown(file.c_str(), 1000, 1000), 0);
    fs::permissions(file, fs::perms(0666));

    EXPECT_EQ(RunInChild([&] { WriteConfigurationFile(file, OtherRecord); }, true), ChildSucceeded);
    EXPECT_TRUE(FileIsRecord(file, OtherRecord));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1000U);
    EXPECT_EQ(FolderEntries(shared), std::vector<fs::path>{"theirs.wsa"});
}

// A link another user planted in a shared sticky folder is not followed,
// as the kernel would not follow it: the save is refused and the file it
// points to keeps what it held. The user's own link there is followed.
TEST(ConfigurationFile, ALinkPlantedByAnotherUserInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a link to another user";
    TemporaryFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path mine = folder / "mine.wsa";
    WriteConfigurationFile(mine, StartUpRecord);
    const fs::path planted = shared / "planted.wsa";
    fs::create_symlink(mine, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 12345, 12345), 0);

    for (const auto& save :
         std::vector<std::function<void()>>{[&] { WriteConfigurationFile(planted, OtherRecord); },
                                            [&] { SaveWholeFile(planted, "x"); }}) {
        try {
            save();
            ADD_FAILURE() << "saved through the planted link";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), AccessDeniedCode);
        }
        EXPECT_TRUE(FileIsRecord(mine, StartUpRecord));
        EXPECT_TRUE(fs::is_symlink(planted));
    }

    const fs::path own = shared / "own.wsa";
    fs::create_symlink(mine, own);
    WriteConfigurationFile(own, OtherRecord);
    EXPECT_TRUE(FileIsRecord(mine, OtherRecord));
}

// A group-shared file saved by a group member stays its owner's: a rename
// would hand it to the member, and its owner could no longer save it.
TEST(ConfigurationFile, GroupSharedFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
    constexpr gid_t SharedGroup = 4242;
    TemporaryFolder folder;
    const fs::path shared = folder / "group";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, SharedGroup), 0);
    fs::permissions(shared, fs::perms(0775));
    const fs::path file = shared / "ours.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    ASSERT_EQ(::chown(file.c_str(), 1000, SharedGroup), 0);
    fs::permissions(file, fs::perms(0664));

    const ChildUser member{UnprivilegedId, UnprivilegedId, {SharedGroup}};
    EXPECT_EQ(RunInChild([&] { WriteConfigurationFile(file, OtherRecord); }, member),
              ChildSucceeded);
    EXPECT_TRUE(FileIsRecord(file, OtherRecord));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 1000U);
    EXPECT_EQ(status.st_gid, SharedGroup);
    EXPECT_EQ(status.st_mode & 07777, 0664U);
    EXPECT_EQ(FolderEntries(shared), std::vector<fs::path>{"ours.wsa"});
}

// An access ACL in the kernel's binary form: the owner, one named user, the
// group, the mask and the others.
std::vector<char> AccessControlListWithNamedUser(uid_t user) {
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {{0x01, 6, ~0U}, {0x02, 6, user}, {0x04, 4, ~0U}, {0x10, 6, ~0U}, {0x20, 4, ~0U}};
    std::vector<char> bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);  // the format's version
    for (const auto& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

std::vector<char> Attribute(const fs::path& file, const char* name) {
    std::vector<char> value(256);
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

TEST(ConfigurationFile, ExtendedAttributesAndAccessControlListsSurviveASave) {
    TemporaryFolder folder;
    const fs::path file = folder / "annotated.wsa";
    WriteConfigurationFile(file, StartUpRecord);
    const std::string comment = "Brunnen Süd";
    const std::vector<char> acl = AccessControlListWithNamedUser(1000);
    if (::setxattr(file.c_str(), "user.comment", comment.data(), comment.size(), 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs";
    }
    WriteConfigurationFile(file, OtherRecord);
    EXPECT_TRUE(FileIsRecord(file, OtherRecord));
    EXPECT_EQ(Attribute(file, "user.comment"), std::vector<char>(comment.begin(), comment.end()));
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
}

// The names of a file's extended attributes, sorted.
std::vector<std::string> AttributeNames(const fs::path& file) {
    std::vector<char> list(4096);
    const ssize_t size = ::listxattr(file.c_str(), list.data(), list.size());
    std::vector<std::string> names;
    for (ssize_t at = 0; at < size;) {
        names.emplace_back(list.data() + at);
        at += static_cast<ssize_t>(names.back().size()) + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder given a default ACL after the file was made: the temporary file
// inherits that ACL at creation, and the rename must not hand it on. After
// the save the file carries exactly the attributes it had, and a user the
// folder's default names may read it only if the file let them in before.
TEST(ConfigurationFile, SaveGivesNobodyAccessTheFileDidNotGive) {
    constexpr uid_t Outsider = 12345;
    const struct {
        const char* name;
        std::vector<char> ownAcl;  // empty: none
    } rows[] = {
        {"a file without an ACL", {}},
        {"a file with an ACL of its own", AccessControlListWithNamedUser(1000)},
    };
    for (const auto& row : rows) {
        TemporaryFolder folder;
        const fs::path team = folder / "team";
        fs::create_directory(team);
        const fs::path file = team / "private.wsa";
        WriteConfigurationFile(file, StartUpRecord);
        fs::permissions(file, fs::perms(0660));
        if (!row.ownAcl.empty() && ::setxattr(file.c_str(), "system.posix_acl_access",
                                              row.ownAcl.data(), row.ownAcl.size(), 0) != 0) {
            GTEST_SKIP() << "this file system keeps no ACLs";
        }
        const std::vector<char> inherited = AccessControlListWithNamedUser(Outsider);
        if (::setxattr(team.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(),
                       0) != 0) {
            GTEST_SKIP() << "this file system keeps no ACLs";
        }
        const std::vector<std::string> namesBefore = AttributeNames(file);
        const auto modeBefore = fs::status(file).permissions();
        const auto outsiderReads = [&] {
            return ::geteuid() != 0 || RunInChild([&] { ReadConfigurationFile(file); },
                                                  ChildUser{Outsider, Outsider, {}}) == 0;
        };
        const bool outsiderReadBefore = outsiderReads();

        WriteConfigurationFile(file, OtherRecord);
        EXPECT_TRUE(FileIsRecord(file, OtherRecord)) << row.name;
        EXPECT_EQ(AttributeNames(file), namesBefore) << row.name;
        EXPECT_EQ(Attribute(file, "system.posix_acl_access"), row.ownAcl) << row.name;
        EXPECT_EQ(fs::status(file).permissions(), modeBefore) << row.name;
        EXPECT_EQ(FolderEntries(team), std::vector<fs::path>{"private.wsa"}) << row.name;
        EXPECT_EQ(outsiderReads(), outsiderReadBefore) << row.name;
    }
}

// The mode of a new file is the kernel's to set: a folder's default ACL
// (here: the group may write) wins over the umask, as for any other program.
TEST(ConfigurationFile, NewFileFollowsTheFoldersDefaultAccessControlList) {
    TemporaryFolder folder;
    const fs::path shared = folder / "team";
    fs::create_directory(shared);
    const struct { std::uint16_t tag, permissions; } entries[] = {{0x01, 6}, {0x04, 6}, {0x20, 0}};
    std::vector<char> acl = {2, 0, 0, 0};
    for (const auto& entry : entries) {
        for (const std::uint32_t value :
             {std::uint32_t{entry.tag}, std::uint32_t{entry.permissions}}) {
            acl.push_back(static_cast<char>(value));
            acl.push_back(static_cast<char>(value >> 8));
        }
        acl.insert(acl.end(), 4, static_cast<char>(0xFF));
    }
    if (::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACLs";
    }
    const mode_t previous = ::umask(077);
    WriteConfigurationFile(shared / "new.wsa", StartUpRecord);
    ::umask(previous);
    EXPECT_EQ(fs::status(shared / "new.wsa").permissions(), fs::perms(0660));
}

// FIFOs must never hang the window: a save into one that nobody empties and
// a load from one whose writer stays silent end at once. The alarm ends a
// child that hangs.
TEST(ConfigurationFile, FifosNeverBlock) {
    TemporaryFolder folder;
    const fs::path fifo = folder / "pipe.wsa";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    constexpr unsigned Patience = 10;

    // Nobody reads: the save fails at once.
    EXPECT_EQ(RunInChild(
                  [&] {
                      ::alarm(Patience);
                      WriteConfigurationFile(fifo, StartUpRecord);
                  },
                  false),
              ENXIO);

    // A reader that is there but reads nothing, with the pipe full.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::vector<char> block(4096, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    const int saveStatus = RunInChild(
        [&] {
            ::alarm(Patience);
            WriteConfigurationFile(fifo, StartUpRecord);
        },
        false);
    EXPECT_NE(saveStatus, -SIGALRM);
    EXPECT_NE(saveStatus, ChildSucceeded);

    // A writer that stays silent: the load ends with "past the end".
    std::vector<char> drain(65536);
    while (::read(reader, drain.data(), drain.size()) > 0) {
    }
    EXPECT_EQ(RunInChild(
                  [&] {
                      ::alarm(Patience);
                      ReadConfigurationFile(fifo);
                  },
                  false),
              ReadPastEndCode);

    // A reader that reads: the record arrives whole.
    EXPECT_EQ(RunInChild(
                  [&] {
                      ::alarm(Patience);
                      WriteConfigurationFile(fifo, OtherRecord);
                  },
                  false),
              ChildSucceeded);
    std::vector<char> received(ConfigurationRecordSize + 1);
    EXPECT_EQ(::read(reader, received.data(), received.size()),
              static_cast<ssize_t>(ConfigurationRecordSize));
    ::close(filler);
    ::close(reader);
}

// Runs `work` in a child with a small tmpfs of its own mounted on `mountPoint`
// (in a private mount namespace, so nothing outlives the child). Skips the
// test where mounting is not allowed.
int RunOnSmallFileSystem(const fs::path& mountPoint, const char* options,
                         const std::function<void()>& work) {
    return RunInChild(
        [&] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options) != 0) {
                ::_exit(ChildCannotMount);
            }
            work();
        },
        false);
}

// Fills a file system until it takes nothing more: new files until no inode
// is left, then one file until no block is left.
void FillUp(const fs::path& folder) {
    for (int i = 0;; ++i) {
        const int file = ::open((folder / ("fill" + std::to_string(i))).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (file < 0) break;
        const std::vector<char> block(4096, 'f');
        while (::write(file, block.data(), block.size()) > 0) {
        }
        ::close(file);
    }
}

// A full disk, and a disk without inodes left: the save fails with "Zu wenig
// Speicherplatz" before the old file is touched.
TEST(ConfigurationFile, FullFileSystemFailsAndKeepsTheOldFile) {
    const struct {
        const char* name;
        const char* options;
    } rows[] = {
        {"no block left", "size=64k,nr_inodes=64"},
        {"no inode left", "size=1m,nr_inodes=4"},
    };
    for (const auto& row : rows) {
        TemporaryFolder folder;
        const int status = RunOnSmallFileSystem(folder.Path(), row.options, [&] {
            const fs::path file = folder / "precious.wsa";
            WriteConfigurationFile(file, StartUpRecord);
            FillUp(folder.Path());
            const auto entries = FolderEntries(folder.Path());
            try {
                WriteConfigurationFile(file, OtherRecord);
            } catch (const EInOutError& error) {
                if (!FileIsRecord(file, StartUpRecord)) ::_exit(ChildFoundFileChanged);
                if (FolderEntries(folder.Path()) != entries) ::_exit(ChildFoundLeftovers);
                throw;
            }
        });
        if (status == ChildCannotMount) GTEST_SKIP() << "no permission to mount a tmpfs here";
        EXPECT_EQ(status, ShortWriteCode) << row.name;
    }
}

}  // namespace
}  // namespace radon
