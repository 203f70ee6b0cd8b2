#pragma once

#include <cstdint>

namespace velora::platform {

// What the file system holding an item says of its space
// (FileManager::attributesOfFileSystem), in bytes.
struct FileSystemAttributes {
    std::uint64_t size = 0;
    // What an ordinary user may still write (blocks kept for root left out).
    std::uint64_t freeSize = 0;
};

}  // namespace velora::platform
