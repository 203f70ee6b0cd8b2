#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The photo library's index as a text file: what the library learnt of each
// file (its stable id, its identity and the date and size read from its
// header), so that a later start reads the folder without opening every
// file again.
//
//   velora-photo-index 1
//   folder <folder>
//   <id> TAB <inode> TAB <size> TAB <modified ns> TAB <date> TAB <width> TAB <height> TAB <path>
//
// Paths are relative to the folder; "%", TAB, CR and LF in texts are written
// as %XX. A file that differs from this in any way reads as no index at all
// (the library then indexes the folder anew). Pure.
class PhotoIndexFile {
public:
    struct Entry {
        std::string id;
        std::string path;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        double date = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;

        bool operator==(const Entry&) const = default;
    };
    struct Contents {
        std::string folder;
        std::vector<Entry> entries;
    };

    static std::string serialize(const Contents& contents);
    // Nothing for a damaged or foreign file, or one naming a path that leaves
    // the folder.
    static std::optional<Contents> parse(std::string_view text);
};

}  // namespace velora::platform::stores
