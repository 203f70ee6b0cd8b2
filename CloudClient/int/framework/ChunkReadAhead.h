#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The next chunk of an upload, read while the current one is on its way, so
// that posting it does not wait for the disk. It holds one range of one file
// and gives it out only for that range of the same, unchanged file (device,
// inode, size, modification and change times); anything else is read afresh.
// Thread-safe.
class ChunkReadAhead {
public:
    // Reads up to `length` bytes at `offset` and keeps them in place of what it held.
    void readAhead(const std::string& path, std::uint64_t offset, std::size_t length);
    // The bytes a read of `length` at `offset` would give now, when they are
    // the ones held; what is held is let go either way.
    std::optional<Bytes> take(const std::string& path, std::uint64_t offset, std::size_t length);
    void clear();

private:
    struct Identity {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        bool operator==(const Identity& other) const;
    };
    struct Held {
        std::string path;
        std::uint64_t offset;
        Identity identity;
        Bytes bytes;
    };

    std::mutex mutex_;
    std::optional<Held> held_;

    static Identity identityOf(const struct stat& status);
    static bool matches(const Held& held, const std::string& path, std::uint64_t offset, std::size_t length);
};

}  // namespace velora::cloud
