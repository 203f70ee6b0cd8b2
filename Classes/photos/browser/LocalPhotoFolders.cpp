/*
 * Joins Documents, the configured mobile number and a fixed suffix into a path. The number is read
 * on each call, so the result follows a change of number.
 */
#include "Classes/photos/browser/LocalPhotoFolders.h"

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/core/LocalFileName.h"
#include "platform/foundation/Paths.h"

namespace velora::app {

std::optional<std::string> LocalPhotoFolders::syncDir() { return folder(kSyncDirSuffix); }

std::optional<std::string> LocalPhotoFolders::syncDirThumbnail() { return folder(kSyncDirThumbnailSuffix); }

std::optional<std::string> LocalPhotoFolders::folder(const char* suffix) {
    return LocalFileName::pathIn(Paths::documentsDirectory(), Config::getInstance().strMobileNumber(), suffix);
}

}  // namespace velora::app
