// The folder list's folder and file rows: icons by kind, thumbnails and the
// order in which a row is set up.
#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/filemanager/UIImageYBPrivateFunction.h"
#include "Classes/filemanager/folderlist/FolderListDownload.h"
#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/session/content/SyncFolders.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Kinds a row offers Download for and highlights on a tap: 1, 2, 3, 5, 7, 8, 13.
constexpr unsigned kDownloadableKinds = 0x21AE;

// Each set bit of the mask is one kind: shifted right by 5 it ends in 1, so kind 5 passes, while
// shifted by 4 it ends in 0, so kind 4 does not. The range is tested first because a shift by a
// negative or too large count is undefined.
bool isDownloadable(int kind) { return kind >= 0 && kind <= 13 && ((kDownloadableKinds >> kind) & 1u) != 0; }

// A system folder of another type gets the same picture as a user's own folder.
const char* systemFoldIcon(int systemIndex) {
    switch (systemIndex) {
    case 2: return "KarstoManger_image";
    case 3: return "KarstoManger_vedio";
    case 4: return "KarstoManger_music";
    case 5: return "KarstoManger_doc";
    case 13: return "KarstoManger_ebook";
    default: return "KarstoManage_defult";
    }
}

// A missing path gives null, so callers can test for the path and the picture in one step.
UIImageRef localImage(const std::optional<std::string>& path) {
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

}  // namespace

// The section must belong to a folder, as the lookup is dereferenced unchecked. A row may come
// from the reuse queue with another folder's state, so what differs between folders is set anew.
std::shared_ptr<UITableViewCell> CloudFileFoldManagerV::folderCell(UITableView& tableView, const NSIndexPath& indexPath) {
    const int section = indexPath.section();
    const CloudFoldModel& folder = *rows_.folderAt(section);
    auto row = std::dynamic_pointer_cast<CloudManagerFoldCell>(
        tableView.dequeueReusableCellWithIdentifier(CloudManagerFoldCell::kReuseIdentifier));
    if (!row) row = CloudManagerFoldCell::create();
    const bool system = Value(folder.foldIsSystemFold()).intValue() != 0;
    if (system) {
        row->foldImageView()->setImage(UIImage::imageNamed(
            systemFoldIcon(CloudModelControl::defaultCloudModelControl().systemFoldModelType(folder))));
        row->setFoldStyle(0);
    } else {
        row->foldImageView()->setImage(UIImage::imageNamed("KarstoManage_defult"));
        row->setFoldStyle(1);
    }
    // One section at most has its toolbar open, and none while rows are being ticked.
    row->showOrHideToolBar(!g_isEditing_ && section == g_CellToolBarShowNum_, false);
    row->setSelectionStyle(g_isEditing_ && Value(folder.foldIsSystemFold()).intValue() == 1
                               ? UITableViewCellSelectionStyle::None
                               : UITableViewCellSelectionStyle::Blue);
    row->btnIsSelected()->setSelected(selection_.isTicked(section));
    row->setIsEditing(g_isEditing_);
    row->setMyIndexPath(indexPath);
    row->setDelegate(self());
    row->showFoldName(folder.foldNameString());
    row->showTimeString(folder.foldUpdateTimeString());
    row->showCellBackgroundColor(section % 2 != 0);
    row->refreshUI();
    return row;
}

// The section must belong to a file. The kind decides the download button, the highlight and the
// icon.
std::shared_ptr<UITableViewCell> CloudFileFoldManagerV::fileCell(UITableView& tableView, const NSIndexPath& indexPath) {
    const int section = indexPath.section();
    const CloudFileModel& file = *rows_.fileAt(section);
    const int kind = Value(file.fileStyleString()).intValue();
    auto row = std::dynamic_pointer_cast<cloudManagerFileCell>(
        tableView.dequeueReusableCellWithIdentifier(cloudManagerFileCell::kReuseIdentifier));
    if (!row) row = cloudManagerFileCell::create();
    // Whether Download is offered first: a reused row opens its toolbar with it.
    row->setIsHaveDownLoad(isDownloadable(kind));
    row->showOrHideToolBar(!g_isEditing_ && section == g_CellToolBarShowNum_, false);
    // In the starred list the star shows whatever the tag says, in step with the star button,
    // which removes it there.
    row->showSignStatus(hasStarTag(file) || isSignFold_);
    if (g_isEditing_) row->showCellSelect(selection_.isTicked(section));
    row->setSelectionStyle(isDownloadable(kind) ? UITableViewCellSelectionStyle::Blue
                                                : UITableViewCellSelectionStyle::None);
    row->fileImageView()->setImage(UIImageYBPrivateFunction::imageByName("defautldoc", "png"));
    // Reset before fileIcon runs, since that call may put the play mark here. Set afterwards it
    // would wipe the mark; left out, a reused row could keep the mark of an earlier movie.
    row->filePreImageView()->setImage(UIImage::imageNamed("nonPic"));
    row->fileImageView()->setImage(fileIcon(file, *row));
    row->showTimeString(file.fileUpdateTime());
    row->showSizeString(file.fileSizeString());
    row->showFileName(file.fileWebNameString());
    row->setIsEditing(g_isEditing_);
    row->setMyIndexPath(indexPath);
    row->setDelegate(self());
    row->showCellBackgroundColor(section % 2 != 0);
    row->refreshUI();
    return row;
}

UIImageRef CloudFileFoldManagerV::fileIcon(const CloudFileModel& file, cloudManagerFileCell& row) {
    auto& images = CiWebImageManager::sharedManager();
    const std::optional<Url> thumbnail = Url::parse(file.fileThumbnailURL());
    const UIImageRef cached = thumbnail ? images.imageWithURL(*thumbnail) : nullptr;
    switch (Value(file.fileStyleString()).intValue()) {
    case 1: {
        if (cached) return cached;
        // Started even if a local thumbnail is found below, which only fills the row in the
        // meantime.
        images.downloadWithURL(thumbnail, self());
        // The row thumbnail written when this device uploaded the picture.
        if (auto local = localImage(SyncFolders::fileIn(SyncFolders::cellFolder(), file.fileWebNameString()))) {
            return local;
        }
        return UIImage::imageNamed("CloudFileFoldManagerV_PicDefault");
    }
    case 2:
        // Music uses a thumbnail that is already cached but does not request one.
        return cached ? cached : UIImage::imageNamed("CloudFileFoldManagerV_musicDefault");
    case 3: {
        if (cached) {
            row.filePreImageView()->setImage(UIImage::imageNamed("MoviePlay"));
            return cached;
        }
        images.downloadWithURL(thumbnail, self());
        // The thumbnail a movie upload from this device wrote under the stem.
        const std::string& name = file.fileWebNameString();
        // Cuts at the first dot, so a.b.mov gives a. Without a dot, find returns npos and the
        // whole name is used.
        const std::string stem = name.substr(0, name.find('.'));
        if (auto local = localImage(LocalFileName::pathIn(Paths::documentsDirectory(), stem, ".png"))) return local;
        return UIImage::imageNamed("CloudFileFoldManagerV_MovieDefaultPic");
    }
    case 5:
    case 7:
    case 8: {
        const std::string suffix = FolderListDownload::suffixOf(file);
        if (!suffix.empty()) {
            // The suffix doubles as the name of the icon; one without a picture of its own falls
            // through to the general document icon.
            if (auto icon = UIImageYBPrivateFunction::imageByName(suffix, "png")) return icon;
        }
        return UIImageYBPrivateFunction::imageByName("defautldoc", "png");
    }
    default: {
        const std::string& suffix = file.fileSuffix();
        // The comparison is exact, so ZIP in capitals gets the general icon.
        if (suffix == "rar" || suffix == "apk" || suffix == "zip" || suffix == "ipa") return UIImage::imageNamed(suffix);
        return UIImage::imageNamed("defautldoc");
    }
    }
}

}  // namespace velora::app
