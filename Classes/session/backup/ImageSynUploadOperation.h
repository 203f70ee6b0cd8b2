#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Operation.h"
#include "platform/stores/Asset.h"
#include "platform/stores/AssetsLibrary.h"
#include "Classes/session/backup/BackupPhotoFiles.h"
#include "Classes/Namespace.h"

namespace velora::app {

class AppContextManagement;
class PhotoBackupControl;

// One run of the automatic photo backup: lists the saved photos, drops those
// already recorded as uploaded (and, with "NEWIMAGEBACKUP", those taken
// before "CURRENTTIME"), then hands one photo at a time to the upload queue
// as a backup request and waits for the queue to post the photo's content
// name before it takes the next. The session's backup counters follow the
// run; its end posts "AutomaticBackupTaskFinishedNotification" and
// "notification_BackupFinishReloadUI".
//
// Threads: main() hands the run to the main run loop, which owns the list,
// the names and the flags; only reading and encoding a photo and writing its
// sync files happen on a global queue. suspendedBackupTask may be called
// from any thread; addNewTaskToBackupOperation is run on the main run loop.
// A stopped run ignores everything that still arrives for it.
class ImageSynUploadOperation : public Operation {
public:
    using Photos = std::vector<AssetRef>;
    static constexpr const char* kPhotoDescription = "test photo";
    static constexpr const char* kFileNameFormat = "%@%d.%@";
    static constexpr const char* kAccessRefused = "照片库不允许访问There is an error";

    // Assets of the saved photos at the last listing; photos written to the
    // sync folders since the process started (numbers the file names).
    static std::atomic<std::size_t> backupAssetCount;
    static std::atomic<int> backupFileCounter;

    // The control that runs it, which outlives it.
    explicit ImageSynUploadOperation(PhotoBackupControl& control) : control_(control) {}
    // Stops observing, so that nothing reaches a released run.
    ~ImageSynUploadOperation() override;

    // Takes the session and sets its count of handled photos to 0.
    void initWithData();
    void main() override;
    void reBackupDo();
    void getAllPictures();
    void allPhotosCollected();
    void startNextUpload();
    void synchronousUpload(const AssetRef& photo, int number);
    void suspendedBackupTask() { isSuspendedBackupFlag_ = true; }
    void addNewTaskToBackupOperation(Photos photos);
    void restartBackup();
    // Ends the run for good: no observer stays, nothing more is handed over.
    void stop();

    // Drops every photo up to and including the newest one taken before
    // "CURRENTTIME".
    static Photos backupNewImage(Photos photos);
    // The second of the year of "year:month:day hour:minute:second"; missing
    // parts count 0, a missing text answers 0.
    static std::int64_t fomatTimeString(const std::optional<std::string>& text);
    // The photo's bytes; nothing when they cannot be read.
    static std::optional<Bytes> imageData(const AssetRef& photo);
    // Replaces the file atomically; writes nothing (NO) once a suspension
    // was asked for, which the run then marks as its stop point.
    bool writeToLocal(const Bytes& data, const std::string& path);

    const Photos& mutableArray() const { return mutableArray_; }
    void setMutableArray(Photos photos) { mutableArray_ = std::move(photos); }
    const std::string& notificationName() const { return notificationName_; }
    bool isSuspendedBackupFlag() const { return isSuspendedBackupFlag_; }
    bool isTakeNewPhotoFlag() const { return isTakeNewPhotoFlag_; }
    bool backupSuspendStateFlag() const { return backupSuspendStateFlag_; }

private:
    enum class Prepared { Written, Unreadable, Suspended };

    PhotoBackupControl& control_;
    AppContextManagement* app_ = nullptr;
    std::optional<AssetsLibrary> library_;
    Photos mutableArray_;
    std::string currentTimeStr_;
    std::string notificationName_;
    std::atomic<bool> isSuspendedBackupFlag_{false};
    bool isTakeNewPhotoFlag_ = false;
    bool backupSuspendStateFlag_ = false;
    std::atomic<bool> stopped_{false};
    // Tells the listings apart, so that a listing replaced by a later one
    // delivers nothing.
    unsigned listing_ = 0;
    Photos listed_;

    std::weak_ptr<ImageSynUploadOperation> weakSelf();
    void begin();
    void listingEnded();
    void finishRun();
    void takeStepLater();
    void handOver(const AssetRef& photo, Prepared prepared);
    Prepared prepare(const AssetRef& photo, const std::string& fileName, int picType);
    void observeBackupEnd(const std::string& contentName);
    void forgetBackupEnd();
};

}  // namespace velora::app
