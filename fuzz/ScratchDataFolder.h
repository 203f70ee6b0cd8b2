#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/foundation/Paths.h"

namespace velora::fuzz {

// Points the program's data folder (Documents, Library, Caches) at a new
// folder under the temporary directory, removed when the process exits, for
// a target whose readers take their files from there.
inline std::string useScratchDataFolder(const char* name) {
    static std::string folder;
    folder = (std::filesystem::temp_directory_path() / (std::string("velora-fuzz-") + name + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) std::abort();
    velora::platform::Paths::setDataDirectory(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

}  // namespace velora::fuzz
