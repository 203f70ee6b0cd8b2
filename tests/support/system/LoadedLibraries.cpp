/*
 * Walks the objects the dynamic linker has loaded and looks for the wanted name in their paths.
 */
#include "tests/support/system/LoadedLibraries.h"

#include <link.h>

namespace velora::testsupport {

bool isLoaded(const std::string& fileName) {
    auto matches = [](dl_phdr_info* info, size_t, void* wanted) {
        const std::string path = info->dlpi_name;
        // The slash ties the match to the start of a path component; returning 1 stops the walk.
        return path.find("/" + *static_cast<const std::string*>(wanted)) != std::string::npos ? 1 : 0;
    };
    std::string wanted = fileName;
    return dl_iterate_phdr(matches, &wanted) != 0;
}

}  // namespace velora::testsupport
