#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What a reader does with a stored file it cannot read: the file is renamed
// beside itself with kSuffix (replacing an earlier one of that name), so the
// next write starts afresh without destroying what was there. Any thread.
class DamagedFile {
public:
    static constexpr const char* kSuffix = ".damaged";

    static void setAside(const std::string& path);
};

}  // namespace velora::app
