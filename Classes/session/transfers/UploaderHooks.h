#pragma once

#include <functional>
#include <string>

#include "Classes/session/transfers/UploadTask.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the upload queue asks of the cached cloud folder tree, which sits
// above it; skipped while not set. Main thread.
struct UploaderHooks {
    // Adds a completed upload to the cached folder tree.
    std::function<void(const UploadTask&)> addToFolderTree;
};

}  // namespace velora::app
