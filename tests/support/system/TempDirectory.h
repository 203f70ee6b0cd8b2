#pragma once

#include <filesystem>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace velora::testsupport
