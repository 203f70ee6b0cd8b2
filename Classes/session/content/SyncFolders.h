#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The signed-in user's sync folders in Documents, "%@syncDir",
// "%@syncDirThumbnail" and "%@syncDirThumbnailCell": the backed-up photos,
// their full-size JPEG thumbnails and their cell thumbnails. They are named
// by the configuration's mobile number (the account of the last sign-in
// request), or by the session's user id when there is none (an offline
// restore); the account goes through LocalFileName, so it never names a
// folder outside Documents. Nothing without an account. Any thread.
class SyncFolders {
public:
    static constexpr const char* kPhotoSuffix = "syncDir";
    static constexpr const char* kThumbnailSuffix = "syncDirThumbnail";
    static constexpr const char* kCellSuffix = "syncDirThumbnailCell";

    SyncFolders() = delete;

    static std::optional<std::string> photoFolder();
    static std::optional<std::string> thumbnailFolder();
    static std::optional<std::string> cellFolder();
    // Creates the three folders that are missing; NO without an account.
    static bool create();
    // The file of that name in the folder; nothing when the name would lead
    // out of it.
    static std::optional<std::string> fileIn(const std::optional<std::string>& folder, const std::string& name);

private:
    static std::optional<std::string> folder(const char* suffix);
};

}  // namespace velora::app
