/*
 * Reacts to the notification of a finished download and sorts it by transfer type: videos and
 * photos go to the saved photos album, other types are left alone. Both writes complete
 * asynchronously and continue through after, which delays the follow-up by kAfterWriteDelay. A
 * photo is followed by deleteTask, a video by downloadEndStartBackup. The callbacks hold the saver
 * weakly, so it must be owned by a shared_ptr, and once it is gone the remaining steps are
 * dropped.
 */
#include "Classes/shell/DownloadToLibrarySaver.h"

#include <chrono>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/picker/SavedPhotosAlbum.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

namespace {
constexpr const char* kLibraryContentIDKey = "ContentID";
constexpr const char* kLibrarySavedPathKey = "SavedPath";
constexpr const char* kDeleteTaskKey = "deleteTask";
}  // namespace

// The observer's lambda captures a raw this, so it has to be removed before the object goes away.
DownloadToLibrarySaver::~DownloadToLibrarySaver() { NotificationCenter::defaultCenter().removeObserver(this); }

void DownloadToLibrarySaver::observeFinishedDownloads() {
    NotificationCenter::defaultCenter().addObserver(this, Downloader::kDownloadSingleFinishedNotification, nullptr,
                                                    [this](const Notification& finished) { saveFile(finished); });
}

// The queue sends [type, saved path] as the object and the content id, the
// path and the task in the user information.
void DownloadToLibrarySaver::saveFile(const Notification& notification) {
    // The cast is unchecked: it relies on the poster of this notification sending an Array. The
    // null and empty tests below must come before get(0).
    const auto* typeAndPath = static_cast<const Array*>(notification.sender);
    if (!typeAndPath || typeAndPath->empty() || !notification.userInfo) return;
    const Dict& info = *notification.userInfo;
    const std::string path = info.get(kLibrarySavedPathKey).stringValue();
    switch (typeAndPath->get(0).intValue()) {
        case TransferTypeVideo: saveVideo(path); break;
        case TransferTypePhoto:
            // The cast yields null when the entry is not a DownloadTask, which deleteTask accepts.
            savePhoto(path, info.get(kLibraryContentIDKey).stringValue(),
                      std::dynamic_pointer_cast<DownloadTask>(info.get(kDeleteTaskKey).object()));
            break;
        default: break;  // the queue removes those tasks itself
    }
}

void DownloadToLibrarySaver::saveVideo(const std::string& path) {
    // A video the album cannot take ends here, so no backup restart is scheduled for it.
    if (!UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(path)) return;
    std::weak_ptr<DownloadToLibrarySaver> weak = weak_from_this();
    UISaveVideoAtPathToSavedPhotosAlbum(path, [weak](const ErrorRef&, const std::shared_ptr<void>&) {
        // The error is not looked at: the restart follows a failed write as well as a successful
        // one.
        if (auto self = weak.lock()) self->after(kAfterWriteDelay, [](auto& saver) { saver.downloadEndStartBackup(); });
    });
}

// A photo the library refused has no album photo to record; its task goes
// all the same.
void DownloadToLibrarySaver::savePhoto(const std::string& path, const std::string& contentID,
                                       const std::shared_ptr<DownloadTask>& task) {
    if (path.empty()) return;
    std::weak_ptr<DownloadToLibrarySaver> weak = weak_from_this();
    UIImageWriteToSavedPhotosAlbum(
        UIImage::imageWithContentsOfFile(path), [weak, path, contentID, task](const ErrorRef& error, const auto&) {
            auto self = weak.lock();
            if (!self) return;
            // Scheduled ahead of the error test so that a refused photo's task goes too. The
            // captured shared_ptr keeps the task alive through the delay.
            self->after(kAfterWriteDelay, [task](auto& saver) { saver.deleteTask(task); });
            if (!error && !contentID.empty()) Common::sharedManager().getPhotoURLFromPhotosAlbum(contentID, path);
        });
}

void DownloadToLibrarySaver::deleteTask(const std::shared_ptr<DownloadTask>& task) {
    // With a null task nothing is removed, yet both notifications below are still posted.
    if (task) Downloader::sharedDownloaderWithTarget(nullptr).removeDownloadTask(task);
    NotificationCenter::defaultCenter().post(Downloader::kDownloadTaskStatusChangeNotification);
    NotificationCenter::defaultCenter().post(Downloader::kDownloadCountNotification);
}

void DownloadToLibrarySaver::downloadEndStartBackup() {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    if (session.isBackupTaskOnceSuspended()) Common::sharedManager().startBackupTask();
    // While a download is still listed the flag stays set, so a later call can post the
    // notification. Once the conditions hold, the flag is cleared before posting, which gives one
    // notification for each time it was set.
    if (BackupSettings::isOn() && session.downloadTaskingStartBackup() && !Common::sharedManager().hasDownloadTask()) {
        session.setDownloadTaskingStartBackup(false);
        NotificationCenter::defaultCenter().post(Uploader::kReBackupDoNotification);
    }
}

void DownloadToLibrarySaver::after(double seconds, std::function<void(DownloadToLibrarySaver&)> step) {
    std::weak_ptr<DownloadToLibrarySaver> weak = weak_from_this();
    RunLoop::main().performAfter(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)),
                                 [weak, step = std::move(step)] {
                                     // The lock keeps the saver alive while the step runs, so a
                                     // step may use the reference it is given but should not keep
                                     // it.
                                     if (auto self = weak.lock()) step(*self);
                                 });
}

}  // namespace velora::app
