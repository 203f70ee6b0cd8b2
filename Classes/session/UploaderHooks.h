#pragma once

#include <functional>
#include <string>

#include "Classes/session/UploadTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the upload queue asks of its neighbours beyond Common's backup
// control: the uploaded-photo store and the cached cloud folder tree. Each
// one that is not set is skipped. Main thread.
struct UploaderHooks {
    // Records an uploaded photo: content id, photo-library address, file path.
    std::function<void(const std::string&, const std::string&, const std::string&)> saveContentIDLocal;
    // Looks up the photo-library address of a picture the application saved
    // itself: content id, file path.
    std::function<void(const std::string&, const std::string&)> getPhotoURLFromPhotosAlbum;
    // Adds a completed upload to the cached folder tree.
    std::function<void(const UploadTask&)> addToFolderTree;
};

}  // namespace velora::app
