/*
 * Picks an upload stem by probing the disk: a candidate is joined with the extension, looked up in
 * the given folders through SyncFolders::fileIn, and rejected as soon as one of them holds the
 * file.
 */
#include "Classes/session/content/FreshUploadName.h"

#include <algorithm>

#include "Classes/session/content/SyncFolders.h"
#include "platform/foundation/FileManager.h"

namespace velora::app {

std::string FreshUploadName::stemFor(const std::string& stem, const std::string& extension,
                                     const std::vector<std::optional<std::string>>& folders) {
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(folders.begin(), folders.end(), [&](const auto& folder) {
            // An absent folder, or a name that fileIn refuses, counts as free, so the search also
            // ends when there is no account.
            const auto path = SyncFolders::fileIn(folder, candidate + extension);
            return path && FileManager::defaultManager().fileExists(*path);
        });
    };
    std::string candidate = stem;
    for (int suffix = 1; taken(candidate); ++suffix) candidate = stem + "_" + std::to_string(suffix);
    return candidate;
}

}  // namespace velora::app
