#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "configuration/configuration_file.h"

// A fresh folder under the system's temporary folder, removed again with all
// it holds. It is open to other users so that a child process running under
// an unprivileged user id can reach the files inside.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "radon-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
            if (!entry.is_symlink()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
            }
        }
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::vector<char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The user id "nobody" on Debian; permission bits refuse root nothing.
inline constexpr uid_t UnprivilegedId = 65534;

// Exit statuses of a child that did not get as far as the work.
inline constexpr int ChildCouldNotDropPrivileges = 250;
inline constexpr int ChildThrewSomethingElse = 251;
inline constexpr int ChildSucceeded = 0;

// Who a child runs as: "nobody", with the given supplementary groups.
struct ChildUser {
    uid_t uid = UnprivilegedId;
    gid_t gid = UnprivilegedId;
    std::vector<gid_t> groups;
};

// Runs `work` in a forked child and returns its exit status: 0 when it ran
// through, the EInOutError code when it threw one (codes above 249 do not
// occur in these tests), minus the signal's number when a signal ended it.
// With `user`, a child started as root first becomes that user, so that
// permission bits are enforced.
inline int RunInChild(const std::function<void()>& work, const std::optional<ChildUser>& user) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user && ::geteuid() == 0) {
            if (::setgroups(user->groups.size(), user->groups.data()) != 0 ||
                ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0) {
                ::_exit(ChildCouldNotDropPrivileges);
            }
        }
        int status = ChildSucceeded;
        try {
            work();
        } catch (const radon::EInOutError& error) {
            status = error.Code();
        } catch (...) {
            status = ChildThrewSomethingElse;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

inline int RunInChild(const std::function<void()>& work, bool unprivileged) {
    return RunInChild(work, unprivileged ? std::optional<ChildUser>(ChildUser{}) : std::nullopt);
}
