#pragma once

#include "Classes/session/transfers/UploaderHooks.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Connects the upload queue, which sits below the file manager, to the cached
// cloud folder tree: a completed upload into a folder of the tree appears
// there at once. Main thread.
class FolderTreeUploads {
public:
    FolderTreeUploads() = delete;

    // The queue's hooks that reach the shared folder tree.
    static UploaderHooks hooks();
};

}  // namespace velora::app
