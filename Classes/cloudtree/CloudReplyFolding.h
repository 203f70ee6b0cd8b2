#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Classes/cloudtree/CloudModelControl.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a successful file-manager reply does to the cached tree: the node
// builders and the folding by request style. Pages of a folder are merged,
// the whole-tree reply is reconciled with the tree on the device, and
// rename, star, delete and move apply the posted parameters once the service
// has confirmed them. Trees are folded to kDeepestLevel levels; deeper
// folders are dropped. Main thread, but for filesOfPage.
class CloudReplyFolding {
public:
    static constexpr int kDeepestLevel = 64;
    static constexpr int kPageSize = 20;
    // A first page of more files is worth building off the main thread.
    static constexpr std::size_t kLargestPageBuiltAtOnce = 1000;

    explicit CloudReplyFolding(CloudModelControl& store) : store_(store) {}

    void dealResponseDic(const std::string& style, const Dict& posted, const Dict& reply);

    void updateFoldModel(const Dict& entry, const std::string& parentPath);
    void updateFileModel(const Dict& entry, const std::string& parentPath);
    // The first page of a folder in two steps, so that a large page need not
    // be built on the main thread: its files are built apart from the tree
    // (on any thread, as it reads only the reply), then attached on the main
    // thread to the folder at the path they were built for; `files` is left
    // holding the files the folder had. Nothing is attached when no folder
    // is there any more.
    static bool isLargePage(const Dict& reply);
    static CloudFoldModelRef filesOfPage(const Dict& reply, const std::string& folderPath);
    void attachFirstPage(const std::string& folderPath, const Dict& reply, CloudFoldModel& files);
    // Where the folder a listing was posted for sits in the tree.
    std::optional<std::string> listedPath(const Dict& posted);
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
    static CloudFileModelRef fileOf(const Dict& entry);
    static CloudFileModelRef fileBelow(const Dict& entry, const std::string& parentPath);
    static DictRef wholeTreeFoldKeys(const Dict& entry, const std::string& path);
    void markSystem(CloudFoldModel& folder) const;
};

}  // namespace velora::app
