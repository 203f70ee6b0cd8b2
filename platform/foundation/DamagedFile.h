#pragma once

#include <string>

namespace velora::platform {

// What a reader does with a stored file it cannot read: the file is renamed
// beside itself with kSuffix (replacing an earlier one of that name), so the
// next write starts afresh without destroying what was there, and the
// console says so. Any thread.
class DamagedFile {
public:
    static constexpr const char* kSuffix = ".damaged";
    static constexpr const char* kNotice = "unreadable %@ kept as %@";

    // `notice` is a format whose two %@ take the file and where it was kept;
    // nothing is said when the file could not be moved.
    static void setAside(const std::string& path, const char* notice = kNotice);
};

}  // namespace velora::platform
