#pragma once

#include <functional>
#include <string>

#include "Classes/session/UploadTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the upload queue asks of its neighbours: Common's backup control and
// uploaded-photo store, and the cached cloud folder tree. Each one that is
// not set is skipped (the tree and the store belong to later work). Main
// thread.
struct UploaderHooks {
    // Pauses the running automatic-backup uploads before a user upload.
    std::function<void()> addUploadTaskJudgment;
    // Whether any user upload or download is waiting or running.
    std::function<bool()> transmissionManagementTaskStateReturn;
    // Restarts the backup's own uploads.
    std::function<void()> startBackupTask;
    // Records an uploaded photo: content id, photo-library address, file path.
    std::function<void(const std::string&, const std::string&, const std::string&)> saveContentIDLocal;
    // Looks up the photo-library address of a picture the application saved
    // itself: content id, file path.
    std::function<void(const std::string&, const std::string&)> getPhotoURLFromPhotosAlbum;
    // Adds a completed upload to the cached folder tree.
    std::function<void(const UploadTask&)> addToFolderTree;
};

}  // namespace velora::app
