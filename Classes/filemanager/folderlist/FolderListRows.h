#pragma once

#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What each section of the folder list shows: the sub-folders of the folder
// held (system ones first, then the newest), then its files (newest first),
// then, while the server holds more of it, the "more" row. The order is
// stored in the cached tree. Main thread only.
class FolderListRows {
public:
    // Holds the folder of the cached tree at the id path, or the starred
    // files (their repeats dropped) for an empty path, and puts it in order.
    void hold(const std::string& path);
    const CloudFoldModelRef& folder() const { return folder_; }
    // The id of the folder held; empty when none is.
    std::string folderID() const { return folder_ ? folder_->foldIDString() : ""; }

    int folderCount() const;
    int fileCount() const;
    // The folders' and files' sections; the "more" row is not counted.
    int itemCount() const { return folderCount() + fileCount(); }
    bool isFolderSection(int section) const { return section >= 0 && section < folderCount(); }
    bool isFileSection(int section) const { return section >= folderCount() && section < itemCount(); }
    // Null outside the folders' or the files' sections.
    CloudFoldModelRef folderAt(int section) const;
    CloudFileModelRef fileAt(int section) const;
    // With the "more" row, shown while the server holds more of a folder
    // that has an id and the network is up.
    int sectionCount() const;

private:
    void sort();

    CloudFoldModelRef folder_;
};

}  // namespace velora::app
