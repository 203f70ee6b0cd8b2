#pragma once

#include <memory>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CloudManagerRootVC;

// The master list's file manager brought to the first folder of the tree:
// at once when the tree is there; else under the loading notice, once the
// tree asked for comes, whose first folder is then listed; or, when it does
// not come, over the tree cached, offline. Touches are taken again when the
// first folder shows (the level's listing takes them after a request).
// Main thread only.
class FileManagerFirstFolder {
public:
    static constexpr const char* kOfflineBrowsing = CloudManagerRequest::kOfflineBrowsing;

    FileManagerFirstFolder() = default;
    FileManagerFirstFolder(const FileManagerFirstFolder&) = delete;
    FileManagerFirstFolder& operator=(const FileManagerFirstFolder&) = delete;
    ~FileManagerFirstFolder();

    // The level last opened; null before.
    const std::shared_ptr<CloudManagerRootVC>& level() const { return level_; }
    // Brings the top level, already shown, to the first folder.
    void open(std::shared_ptr<CloudManagerRootVC> level);

private:
    void treeArrived();
    void treeFailed();
    void stopObservingTree();

    std::shared_ptr<CloudManagerRootVC> level_;
    bool observesTree_ = false;
};

}  // namespace velora::app
