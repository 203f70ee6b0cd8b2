/*
 * Maps the flat section numbers of the list onto one folder of the cached tree. hold() picks the
 * folder and sorts it in place, and the lookups then work by position alone: folders from 0, files
 * after them, the "more" row last. Nothing is copied, so the counts follow the tree when the
 * folder changes, but the order is only renewed by the next hold().
 */
#include "Classes/filemanager/folderlist/FolderListRows.h"

#include <algorithm>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/FileManagerNotice.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// System folders first, then the newest.
bool shownBefore(const CloudFoldModelRef& a, const CloudFoldModelRef& b) {
    const int rankA = Value(a->foldIsSystemFold()).intValue();
    const int rankB = Value(b->foldIsSystemFold()).intValue();
    if (rankA != rankB) return rankA > rankB;
    // The times are compared as text, which matches their real order only while they share one
    // fixed-width format.
    return a->foldUpdateTimeString() > b->foldUpdateTimeString();
}

// Must stay a strict comparison: two equal times have to give false both ways, as the standard
// sort requires.
bool newerFile(const CloudFileModelRef& a, const CloudFileModelRef& b) { return a->fileUpdateTime() > b->fileUpdateTime(); }

}  // namespace

void FolderListRows::hold(const std::string& path) {
    auto& tree = CloudModelControl::defaultCloudModelControl();
    folder_.reset();
    if (!path.empty()) {
        folder_ = tree.getFoldModelByFoldPath(path);
    } else {
        folder_ = tree.signFoldModelFinish();
        // Removes the repeats from the cached list itself, before sorting, so later readers of the
        // tree see the shortened list too.
        if (folder_) CloudModelControl::delRepeatModelFile(folder_->subFileArray());
    }
    sort();
}

void FolderListRows::sort() {
    if (!folder_) return;
    // Read through the read-only lists, which keep the folder's id index: a
    // list already in order (as the last refresh left it) is not taken.
    const CloudFoldModel& shown = *folder_;
    if (!std::is_sorted(shown.subFoldArray().begin(), shown.subFoldArray().end(), shownBefore)) {
        auto& folders = folder_->subFoldArray();
        // Stable, so folders with equal rank and time keep their places and rows do not swap on a
        // refresh.
        std::stable_sort(folders.begin(), folders.end(), shownBefore);
    }
    if (!std::is_sorted(shown.subFileArray().begin(), shown.subFileArray().end(), newerFile)) {
        auto& files = folder_->subFileArray();
        std::stable_sort(files.begin(), files.end(), newerFile);
    }
}

int FolderListRows::folderCount() const { return folder_ ? static_cast<int>(folder_->subFoldArray().size()) : 0; }

int FolderListRows::fileCount() const { return folder_ ? static_cast<int>(folder_->subFileArray().size()) : 0; }

CloudFoldModelRef FolderListRows::folderAt(int section) const {
    // Without a folder the count is 0 and no section passes the test, so the null pointer is never
    // followed.
    return isFolderSection(section) ? folder_->subFoldArray()[static_cast<std::size_t>(section)] : nullptr;
}

CloudFileModelRef FolderListRows::fileAt(int section) const {
    // With three folders, section 5 is the file at index 2.
    return isFileSection(section) ? folder_->subFileArray()[static_cast<std::size_t>(section - folderCount())] : nullptr;
}

int FolderListRows::sectionCount() const {
    if (!folder_) return 0;
    const bool more = folder_->isHaveMoreDataToLoad() && FileManagerNotice::isOnline() && !folder_->foldIDString().empty();
    // Three folders and four files give 7 sections, or 8 with the "more" row, which is then
    // section 7.
    return itemCount() + (more ? 1 : 0);
}

}  // namespace velora::app
