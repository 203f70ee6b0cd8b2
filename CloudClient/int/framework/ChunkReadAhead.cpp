/*
 * Reads one range of a file before it is needed and hands it out later only if the file is still
 * the same. readAhead stores the bytes with the file identity seen around the read; take removes
 * them and checks path, offset, identity and length. The mutex covers only the stored chunk, not
 * the disk work, so a slow read does not hold up take or clear on another thread.
 */
#include "CloudClient/int/framework/ChunkReadAhead.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

bool sameTime(const timespec& first, const timespec& second) {
    return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
}

std::optional<struct stat> statusOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

}  // namespace

// The change time catches an edit whose modification time was set back afterwards.
bool ChunkReadAhead::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size && sameTime(modified, other.modified) &&
           sameTime(changed, other.changed);
}

ChunkReadAhead::Identity ChunkReadAhead::identityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

void ChunkReadAhead::readAhead(const std::string& path, std::uint64_t offset, std::size_t length) {
    // Dropped first, so a read that fails below leaves no older chunk behind.
    clear();
    // The same file before and after the read, or the bytes may be of neither.
    const auto before = statusOf(path);
    if (!before || !S_ISREG(before->st_mode)) return;
    std::optional<Bytes> bytes = FileManager::defaultManager().contentsAtPath(path, offset, length);
    const auto after = statusOf(path);
    if (!bytes || !after || !(identityOf(*before) == identityOf(*after))) return;
    std::lock_guard lock(mutex_);
    held_ = Held{path, offset, identityOf(*after), std::move(*bytes)};
}

// The file must still be the one read, and the bytes held all that a read of the range gives.
bool ChunkReadAhead::matches(const Held& held, const std::string& path, std::uint64_t offset, std::size_t length) {
    if (held.path != path || held.offset != offset) return false;
    const auto status = statusOf(path);
    if (!status || !(identityOf(*status) == held.identity)) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<off_t>(status->st_size, 0));
    // With size 100, offset 80 and length 50, 20 bytes are expected; an offset at or past the end
    // expects none.
    const std::uint64_t available = size > offset ? size - offset : 0;
    return held.bytes.size() == std::min<std::uint64_t>(length, available);
}

std::optional<Bytes> ChunkReadAhead::take(const std::string& path, std::uint64_t offset, std::size_t length) {
    std::optional<Held> held;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock, so of two callers only one can get the bytes.
        held.swap(held_);
    }
    if (!held || !matches(*held, path, offset, length)) return std::nullopt;
    return std::move(held->bytes);
}

void ChunkReadAhead::clear() {
    std::lock_guard lock(mutex_);
    held_.reset();
}

}  // namespace velora::cloud
