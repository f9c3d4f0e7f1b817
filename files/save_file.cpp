#include "files/save_file.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "files/file_descriptor.h"
#include "files/save_route.h"

namespace radon {

namespace fs = std::filesystem;

// Either a stream, written straight, or a replacement, renamed at Commit.
struct SaveFile::State {
    FileDescriptor stream;
    std::optional<ReplacementFile> replacement;
};

SaveFile::SaveFile(fs::path path) : path_(std::move(path)) {}
SaveFile::SaveFile(SaveFile&&) noexcept = default;
SaveFile& SaveFile::operator=(SaveFile&&) noexcept = default;
SaveFile::~SaveFile() = default;

void SaveFile::Open() {
    auto state = std::make_unique<State>();
    // A descriptor of the process's own is written through a copy of it, at
    // its offset and with its append mode, as the shell promised.
    if (const std::optional<int> own = OwnDescriptorOf(path_)) {
        state->stream = FileDescriptor(::fcntl(*own, F_DUPFD_CLOEXEC, 0));
        if (!state->stream.Valid()) Fail(errno, path_);
        state_ = std::move(state);
        return;
    }
    SaveTarget target = OpenSaveTarget(path_);
    if (ChooseSaveRoute(target) == SaveRoute::SpecialFile) {
        // Opened without blocking so that a FIFO nobody reads fails at once;
        // written blocking, so that its reader takes the bytes as they come.
        state->stream = std::move(target.existing);
        const int flags = ::fcntl(state->stream.Get(), F_GETFL);
        if (flags >= 0) ::fcntl(state->stream.Get(), F_SETFL, flags & ~O_NONBLOCK);
    } else {
        // Never in place: that could leave a file half old and half new.
        std::optional<ReplacementFile> replacement = ReplacementFile::Begin(target);
        if (!replacement) Fail(EACCES, path_);
        state->replacement.emplace(std::move(*replacement));
    }
    state_ = std::move(state);
}

void SaveFile::Write(std::string_view bytes) {
    if (state_->replacement) {
        state_->replacement->Write(bytes);
    } else {
        WriteAll(state_->stream, bytes, path_);
    }
}

void SaveFile::Commit() {
    const std::unique_ptr<State> state = std::move(state_);
    if (!state->replacement) return CloseOrFail(state->stream, path_);
    if (state->replacement->Finish() == Replacement::Refused) Fail(EACCES, path_);
}

void SaveWholeFile(const fs::path& path, std::string_view bytes) {
    SaveFile file(path);
    file.Open();
    file.Write(bytes);
    file.Commit();
}

}  // namespace radon
