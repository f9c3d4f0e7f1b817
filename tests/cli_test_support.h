#pragma once
// Runs radon-in-water-cli, the installed program's own binary, as a child
// process, for the tests of the command line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace radon {

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string ReadAll(int descriptor) {
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Runs the program with `arguments`, `input` on its standard input, and the
// environment changed by `environment` ("NAME=value").
inline Outcome RunCli(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::vector<std::string>& environment = {},
                      const std::filesystem::path& folder = {}) {
    // A program that ends before it has read all its input must not end
    // this test with SIGPIPE: the write then fails, and is left.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(descriptor);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv{const_cast<char*>(RADON_CLI)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::signal(SIGPIPE, SIG_DFL);  // the program as a shell starts it
        ::execv(RADON_CLI, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    std::thread writer([&] {
        std::string_view rest = input;
        while (!rest.empty()) {
            const ssize_t written = ::write(in[1], rest.data(), rest.size());
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(in[1]);
    });
    Outcome outcome;
    std::thread errors([&] { outcome.err = ReadAll(err[0]); });
    outcome.out = ReadAll(out[0]);
    errors.join();
    writer.join();
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace radon
