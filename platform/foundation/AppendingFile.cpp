/*
 * Appends bytes to a file opened on first use and makes them durable on request. append() raises
 * flags for unsynced data and an unsynced folder entry, and sync() clears each once its flush
 * succeeds, so a failed one is tried again by the next call.
 */
#include "platform/foundation/AppendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace velora::platform {

namespace {

constexpr mode_t kAppendingFileMode = 0600;

// A new file's name lives in its folder, which needs its own fsync.
bool syncFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

AppendingFile::~AppendingFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendingFile::append(std::string_view bytes) {
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, kAppendingFileMode);
        if (fd_ < 0) return false;
        folderUnsynced_ = true;
        // A file that was there keeps its mode through O_TRUNC.
        if (::fchmod(fd_, kAppendingFileMode) != 0) return false;
    }
    // Set before writing, because a failed append may still have left some bytes.
    unsynced_ = true;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // A write may take only part of the bytes; the loop continues with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
        size_ += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool AppendingFile::sync() {
    if (unsynced_) {
        if (fd_ < 0 || ::fdatasync(fd_) != 0) return false;
        unsynced_ = false;
    }
    if (folderUnsynced_) {
        if (!syncFolderOf(path_)) return false;
        folderUnsynced_ = false;
    }
    return true;
}

}  // namespace velora::platform
