/*
 * Maps a content id to its file in Caches; an empty id stops early, since it would become just
 * ".mov".
 */
#include "Classes/photos/movies/CloudVideoFile.h"

#include "Classes/session/core/LocalFileName.h"
#include "platform/foundation/Paths.h"

namespace velora::app {

std::optional<std::string> cloudVideoFilePath(const std::string& contentID) {
    if (contentID.empty()) return std::nullopt;
    return LocalFileName::cloudPathIn(Paths::cachesDirectory(), contentID + ".mov", contentID);
}

}  // namespace velora::app
