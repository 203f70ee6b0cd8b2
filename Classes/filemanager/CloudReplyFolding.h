#pragma once

#include <string>

#include "Classes/filemanager/CloudModelControl.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a successful file-manager reply does to the cached tree: the node
// builders and the folding by request style. Pages of a folder are merged,
// the whole-tree reply is reconciled with the tree on the device, and
// rename, star, delete and move apply the posted parameters once the service
// has confirmed them. Trees are folded to kDeepestLevel levels; deeper
// folders are dropped. Main thread.
class CloudReplyFolding {
public:
    static constexpr int kDeepestLevel = 64;
    static constexpr int kPageSize = 20;

    explicit CloudReplyFolding(CloudModelControl& store) : store_(store) {}

    void dealResponseDic(const std::string& style, const Dict& posted, const Dict& reply);

    void updateFoldModel(const Dict& entry, const std::string& parentPath);
    void updateFileModel(const Dict& entry, const std::string& parentPath);
    void createFoldModel(const Dict& entry, const std::string& parentPath, int level = 1);
    void createOrUpdateFoldModelForDropBoxRequest(const Dict& entry, const std::string& parentPath, int level = 0);
    void createFoldModelForCreateFoldRequestBack(const Dict& info);
    void addFileModelDicForSignModel(const Dict& entry);

private:
    CloudModelControl& store_;

    void foldWholeTree(const Dict& reply);
    void foldFirstPage(const Dict& posted, const Dict& reply);
    void foldNextPage(const Dict& posted, const Dict& reply);
    void foldFileInformation(const Dict& posted, const Dict& reply);
    void foldRename(const Dict& posted, bool star);
    void foldDelete(const Dict& posted);
    void foldMove(const Dict& posted);
    CloudFoldModelRef listedFolder(const Dict& posted);
    void mergeCatalogEntries(const CloudFoldModel& folder, const Dict& reply);
    static DictRef fileKeys(const Dict& entry);
    static DictRef wholeTreeFoldKeys(const Dict& entry, const std::string& path);
    void markSystem(CloudFoldModel& folder) const;
};

}  // namespace velora::app
