#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The device's folders of cloud photos, named by the signed-in mobile
// number under Documents: "<number>syncDir" holds full photos downloaded
// from the cloud, "<number>syncDirThumbnail" big thumbnails of photos
// already on the device. Nothing without a number. Any thread.
class LocalPhotoFolders {
public:
    static constexpr const char* kSyncDirSuffix = "syncDir";
    static constexpr const char* kSyncDirThumbnailSuffix = "syncDirThumbnail";

    LocalPhotoFolders() = delete;

    static std::optional<std::string> syncDir();
    static std::optional<std::string> syncDirThumbnail();

private:
    static std::optional<std::string> folder(const char* suffix);
};

}  // namespace velora::app
