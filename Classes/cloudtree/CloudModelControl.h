#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

// The one owner of the cached cloud folder tree: the root (the drop box),
// read lazily from the signed-in user's archive and written back by
// saveFiles; lookups by id path or id, tree changes, moves, the starred
// folders, the system folder ids and the local copy of a file. Lookups walk
// the tree from the root each time, a level at a time through the folders'
// id indexes. Main thread.
class CloudModelControl {
public:
    using Path = std::optional<std::string>;
    static constexpr const char* kArchiveName = "dropBox.dropBox";
    static constexpr const char* kArchiveRootKey = "CloudModel_DropBoxDic";
    static constexpr int kSystemFoldCount = 16;
    static constexpr const char* kThumbnailFolderSuffix = "FileManagerThumbnailImage";
    static constexpr const char* kSaveThumbnailImageNotification = "Notification_CloudModelControl_SaveThumbnailImage";

    static CloudModelControl& defaultCloudModelControl();
    CloudModelControl();
    CloudModelControl(const CloudModelControl&) = delete;
    CloudModelControl& operator=(const CloudModelControl&) = delete;

    CloudFoldModelRef getDropBox();
    void setDropBox(CloudFoldModelRef root) { dropBoxModel_ = std::move(root); }

    Path getAbsolutePathByFoldID(const std::string& foldID);
    Path getAbsolutePathByFileID(const std::string& fileID);
    CloudFoldModelRef getParentFoldModelByFoldOrFilePath(const std::string& path);
    CloudFoldModelRef getFoldModelByFoldPath(const std::string& path);
    CloudFileModelRef getFileModelByFildPath(const std::string& path);
    static CloudFoldModelRef getFoldModelInSurfaceOfFoldModel(const CloudFoldModel& folder, const std::string& foldID);
    static CloudFileModelRef getFileModelInSurfaceOfFoldModel(const CloudFoldModel& folder, const std::string& fileID);
    // An id path split at "/": "/a/b" gives "", "a" and "b".
    static std::vector<std::string> partsOf(const std::string& path);
    Path getFirstFoldID();
    Path getFirstFoldPath();
    bool isFoldExist(const std::string& name, const std::string& parentFoldPath);
    int systemFoldModelType(const CloudFoldModel& folder) const;
    bool isSystemFoldModel(const CloudFoldModel& folder) const { return systemFoldModelType(folder) >= 0; }

    // Where the local copy of the file lives, by kind; nothing when its name
    // cannot give a path inside the kind's folder (it then counts as not on
    // the device).
    Path getLocalFilePathOfFileModel(const CloudFileModel& file) const;
    static void convertFileModelToContentModel(const CloudFileModel& file, ContentModel& content);
    static void convertContentModelToCloudFileModel(const ContentModel& content, CloudFileModel& file);

    bool createFold(const CloudFoldModelRef& folder);
    bool createFile(const CloudFileModelRef& file);
    bool updateFoldModel(const CloudFoldModelRef& folder);
    bool updateFileModel(const CloudFileModelRef& file);
    bool removeFoldByFoldPath(const std::string& path);
    bool removeFileByFilePath(const std::string& path);
    // Moves the listed nodes into the destination; the stored paths of each
    // moved node and its whole subtree are recomputed from the destination's.
    bool moveFileFoldToNewFold(const std::string& destinationID, const std::vector<std::string>& fileIDs,
                               const std::vector<std::string>& foldIDs);
    // Marks the folder and every folder below it as never listed.
    static void clearFoldModel(CloudFoldModel& folder);
    static void delRepeatModelFile(std::vector<CloudFileModelRef>& files);

    // A damaged archive counts as none and is set aside as "<archive>.damaged".
    // Reads the compact form (FolderTreeFile) and the keyed archive stored
    // before it.
    bool readLocalDropBox();
    // Writes the archive atomically, in the compact form; a failure is only logged.
    void saveFiles();
    void clearLocalSave();
    // Saves and drops the tree, and forgets the thumbnails held in memory.
    void reduceMemory();

    // File thumbnails, one per content id and suffix in the signed-in user's
    // thumbnail folder, kept in memory once made or read. A thumbnail is
    // written atomically (PNG for the suffix "png", else JPEG at quality
    // 1.0), then kSaveThumbnailImageNotification is posted. Nothing without
    // a user, or for a name that gives no path inside the folder.
    void createThumbnailImage(const UIImageRef& image, const std::string& contentID, const std::string& suffix);
    // Forgets them and deletes the user's thumbnail folder.
    void clearThumbnailImages();
    UIImageRef getThumbnailImageBContentID(const std::string& contentID, const std::string& suffix);
    static Path thumbnailDirectory();
    static Path thumbnailPath(const std::string& contentID, const std::string& suffix);

    const CloudFoldModelRef& signFoldModel() const { return signFoldModel_; }
    void setSignFoldModel(CloudFoldModelRef folder) { signFoldModel_ = std::move(folder); }
    const CloudFoldModelRef& signFoldModelFinish() const { return signFoldModelFinish_; }
    void setSignFoldModelFinish(CloudFoldModelRef folder) { signFoldModelFinish_ = std::move(folder); }

    // The signed-in user's archive; nothing without a user.
    static Path archivePath();

private:
    CloudFoldModelRef dropBoxModel_;
    CloudFoldModelRef signFoldModel_;
    CloudFoldModelRef signFoldModelFinish_;
    // Thumbnail path to picture.
    std::map<std::string, UIImageRef> thumbnailDic_;

    static Path userDirectory();
    static CloudFoldModelRef readTree(const std::string& path);
    static Path pathOfFold(const CloudFoldModel& folder, const std::string& foldID);
    static Path pathOfFile(const CloudFoldModel& folder, const std::string& fileID);
    static void placeBelow(CloudFoldModel& folder, const std::string& parentPath);
    CloudFoldModelRef takeFold(const std::string& foldID);
    CloudFileModelRef takeFile(const std::string& fileID);
};

}  // namespace velora::app
