/*
 * Supplies an uploader hook that enters a task's file in the cached folder tree, building the node
 * from the task's own fields.
 */
#include "Classes/filemanager/FolderTreeUploads.h"

#include <memory>

#include "platform/foundation/Format.h"
#include "Classes/filemanager/CloudModelControl.h"
#include "Classes/session/transfers/UploadTask.h"

namespace velora::app {

namespace {

void addToCachedFolderTree(const UploadTask& task) {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    const auto folderPath = tree.getAbsolutePathByFoldID(task.parentCatalogID());
    // A parent folder without a path in the tree gets no node.
    if (!folderPath) return;
    auto file = std::make_shared<CloudFileModel>();
    // The path ends in the content ID, not the name: folder "a/b" and ID "7" give "a/b/7". The
    // size goes in as decimal text.
    file->initWithDic(Dict{{"FileID", task.taskContentID()},
                           {"FilePath", *folderPath + "/" + task.taskContentID()},
                           {"FileSize", format("%ld", static_cast<long>(task.fileSize()))},
                           {"FileWebName", task.contentName()}});
    tree.createFile(file);
}

}  // namespace

UploaderHooks FolderTreeUploads::hooks() {
    UploaderHooks hooks;
    hooks.addToFolderTree = addToCachedFolderTree;
    return hooks;
}

}  // namespace velora::app
