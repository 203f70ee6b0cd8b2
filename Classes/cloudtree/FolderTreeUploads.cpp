#include "Classes/cloudtree/FolderTreeUploads.h"

#include <memory>

#include "platform/foundation/Format.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/transfers/UploadTask.h"

namespace velora::app {

namespace {

// The next page of a folder starts after the items it holds: the uploaded
// file is taken back out of that count, so the page starts where it would
// have. The service lists the file somewhere; where it falls in a later
// page, that page counts it as already held. The entry takes the kind the
// listing would give it, so that it opens as a listed one does.
void addToCachedFolderTree(const UploadTask& task) {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    const auto folderPath = tree.getAbsolutePathByFoldID(task.parentCatalogID());
    const auto folder = folderPath ? tree.getFoldModelByFoldPath(*folderPath) : nullptr;
    if (!folder) return;
    const bool known = CloudModelControl::getFileModelInSurfaceOfFoldModel(*folder, task.taskContentID()) != nullptr;
    auto file = std::make_shared<CloudFileModel>();
    file->initWithDic(Dict{{"FileID", task.taskContentID()},
                           {"FilePath", *folderPath + "/" + task.taskContentID()},
                           {"FileSize", format("%ld", static_cast<long>(task.fileSize()))},
                           {"FileWebName", task.contentName()},
                           {"FileStyle", CloudFileModel::kindTheServiceGives(task.contentName())}});
    if (tree.createFile(file) && !known) folder->setAddBeginStartNum(folder->addBeginStartNum() - 1);
}

}  // namespace

UploaderHooks FolderTreeUploads::hooks() {
    UploaderHooks hooks;
    hooks.addToFolderTree = addToCachedFolderTree;
    return hooks;
}

}  // namespace velora::app
