/*
 * Moves saved photos through a loop that the main run loop drives one step at a time. A listing
 * fills the list, allPhotosCollected looks at its front photo, prepare reads and writes that
 * photo's files on a global queue, and handOver brings the result back to synchronousUpload. The
 * notification for the finished upload calls startNextUpload, which drops the front photo and
 * posts the next step, until an empty list ends the run. Suspension is a request flag checked
 * between these stages; backupSuspendStateFlag_ records that the run has come to rest because of
 * it. initWithData has to come before main, since begin does nothing without the session.
 */
#include "Classes/session/backup/ImageSynUploadOperation.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetsGroup.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/backup/PhotoBackupControl.h"
#include "Classes/session/core/PictureUploadType.h"
#include "Classes/session/core/SuffixIcon.h"
#include "Classes/session/core/UploadFileName.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kTiffKey = "{TIFF}";
constexpr const char* kDateTimeKey = "DateTime";

std::string backupOwnerID() { return AppContextManagement::shareAppContextManagement().userID().value_or(""); }

std::string photoURL(const AssetRef& photo) { return photo->defaultRepresentation().url(); }

// Among the session's uploaded photos: the photo needs no upload.
bool isRecorded(const std::string& photoURL) {
    // The answer can change during a run, so it is asked when the listing ends, again before a
    // photo is prepared and once more before it is queued.
    return AppContextManagement::shareAppContextManagement().localPhotoURLArr().firstWithPhotoURL(photoURL).has_value();
}

bool isPhoto(const AssetRef& asset) {
    const Value type = asset->valueForProperty(Asset::kPropertyType);
    return type.isString() && type.string() == Asset::kTypePhoto;
}

// A text with fewer parts than expected reads as 0 for the missing ones instead of running past
// the end of the vector.
int numberAt(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? Value(parts[index]).intValue() : 0;
}

}  // namespace

std::atomic<std::size_t> ImageSynUploadOperation::backupAssetCount{0};
std::atomic<int> ImageSynUploadOperation::backupFileCounter{0};

// The observer blocks hold a bare this, so they must be gone before the object is.
ImageSynUploadOperation::~ImageSynUploadOperation() { NotificationCenter::defaultCenter().removeObserver(this); }

// Needs a run owned by a shared_ptr, as startBackupOperation creates it. Posted blocks keep the
// weak pointer, so a released run is neither kept alive nor called.
std::weak_ptr<ImageSynUploadOperation> ImageSynUploadOperation::weakSelf() {
    return std::static_pointer_cast<ImageSynUploadOperation>(shared_from_this());
}

void ImageSynUploadOperation::initWithData() {
    app_ = &AppContextManagement::shareAppContextManagement();
    app_->setBackupingNum(0);
}

void ImageSynUploadOperation::main() {
    // main only posts and does not wait, so the run's state is first touched on the main run loop.
    RunLoop::main().post([weak = weakSelf()] {
        if (auto self = weak.lock()) self->begin();
    });
}

void ImageSynUploadOperation::begin() {
    if (stopped_ || !app_) return;
    // Clears backup uploads left in the queue before listing; their photos are not recorded yet,
    // so the listing picks them up again.
    control_.deleteTheUploadBackupTask(backupOwnerID());
    app_->setIsBackupWorkingFlag(true);
    getAllPictures();
    NotificationCenter::defaultCenter().addObserver(this, Uploader::kReBackupDoNotification, nullptr,
                                                    [this](const Notification&) { reBackupDo(); });
}

void ImageSynUploadOperation::stop() {
    stopped_ = true;
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ImageSynUploadOperation::reBackupDo() {
    // The suspension is lifted even when a run is still marked as working; a new listing starts
    // only when it is not.
    isSuspendedBackupFlag_ = false;
    backupSuspendStateFlag_ = false;
    if (stopped_ || app_->isBackupWorkingFlag()) return;
    app_->setIsBackupWorkingFlag(true);
    app_->setBackupingNum(0);
    getAllPictures();
}

// The listing ends with the enumeration's final call, so an empty album, or
// one that changed while it was listed, still ends the run.
void ImageSynUploadOperation::getAllPictures() {
    // An observer of the previous upload would otherwise call startNextUpload and drop the front
    // photo of the new list.
    forgetBackupEnd();
    currentTimeStr_ = UploadFileName::now();
    mutableArray_.clear();
    listed_.clear();
    library_.emplace();
    // If listing 1 still delivers after listing 2 has begun, its captured 1 differs from listing_
    // and the delivery is ignored.
    const unsigned listing = ++listing_;
    library_->enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [weak = weakSelf(), listing](const AssetsGroupRef& group, bool&) {
            auto self = weak.lock();
            if (!self || self->stopped_ || listing != self->listing_) return;
            if (!group) {
                self->listingEnded();
                return;
            }
            group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
            backupAssetCount = group->numberOfAssets();
            group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                if (asset && isPhoto(asset)) self->listed_.push_back(asset);
            });
        },
        [](const ErrorRef&) { ConsoleLog::write(kAccessRefused); });
}

void ImageSynUploadOperation::listingEnded() {
    Photos photos = std::move(listed_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    listed_.clear();
    std::erase_if(photos, [](const AssetRef& photo) { return isRecorded(photoURL(photo)); });
    // backupNewImage cuts the list at a position, so the photos must still be in listing order
    // here.
    if (BackupSettings::isNewImagesOnly()) photos = backupNewImage(std::move(photos));
    mutableArray_ = std::move(photos);
    app_->setBackupTotalNum(static_cast<int>(mutableArray_.size()));
    allPhotosCollected();
}

void ImageSynUploadOperation::allPhotosCollected() {
    if (stopped_) return;
    // Checked before the empty list, so a suspended run is marked as resting rather than reported
    // as finished.
    if (isSuspendedBackupFlag_) {
        backupSuspendStateFlag_ = true;
        return;
    }
    if (mutableArray_.empty()) {
        finishRun();
        return;
    }
    // Photos are left but the total was reset to 0, as stopBackupOperation does, so no further
    // photo is taken.
    if (app_->backupTotalNum() == 0) return;
    if (control_.hasDownloadTask()) {
        // Downloads go first. With the working flag cleared, a later reBackupDo can list again; it
        // would return early if the flag stayed set.
        app_->setIsBackupWorkingFlag(false);
        app_->setDownloadTaskingStartBackup(true);
        return;
    }
    const AssetRef photo = mutableArray_.front();
    // Lists from addNewTaskToBackupOperation are not filtered for recorded photos, so they are
    // caught here, counted as handled and passed over.
    if (isRecorded(photoURL(photo))) {
        app_->setBackupingNum(app_->backupingNum() + 1);
        startNextUpload();
        return;
    }
    // The counter is raised only in handOver, so the name uses the next number: with the counter
    // at 4 the file gets 5, and synchronousUpload later rebuilds the name from 5. Both places must
    // use the same format, or the upload would look for a file that was not written.
    const std::string fileName =
        format(kFileNameFormat, currentTimeStr_, backupFileCounter + 1, BackupPhotoFiles::extensionOf(photoURL(photo)));
    const int picType = PictureUploadType::current();
    // The values needed are captured by copy, because the list and names belong to the main run
    // loop and may change meanwhile.
    DispatchQueue::global()->async([weak = weakSelf(), photo, fileName, picType] {
        auto self = weak.lock();
        if (!self) return;
        const Prepared prepared = self->prepare(photo, fileName, picType);
        RunLoop::main().post([weak, photo, prepared] {
            if (auto self = weak.lock()) self->handOver(photo, prepared);
        });
    });
}

void ImageSynUploadOperation::finishRun() {
    // The check timer is stopped first, as no backup upload is left for it to resume.
    control_.stopCheckBackupState();
    app_->setBackupTotalNum(0);
    app_->setBackupingNum(0);
    app_->setIsBackupFinished(true);
    NotificationCenter::defaultCenter().post(Uploader::kAutomaticBackupTaskFinishedNotification);
    NotificationCenter::defaultCenter().post(BackupSettings::kBackupFinishReloadUINotification);
}

// On a global queue: nothing of the run's state is touched here but the
// suspension flag. A sync file that cannot be written goes unnoticed, as the
// upload of a missing file fails on its own.
ImageSynUploadOperation::Prepared ImageSynUploadOperation::prepare(const AssetRef& photo, const std::string& fileName,
                                                                   int picType) {
    const auto data = imageData(photo);
    const auto files = data ? BackupPhotoFiles::make(*data, picType) : std::nullopt;
    if (!files) return Prepared::Unreadable;
    SyncFolders::create();
    // All three sizes share one file name and differ only in their folder.
    const std::pair<const Bytes*, std::optional<std::string>> targets[] = {
        {&files->photo, SyncFolders::photoFolder()},
        {&files->thumbnail, SyncFolders::thumbnailFolder()},
        {&files->cell, SyncFolders::cellFolder()}};
    for (const auto& [bytes, folder] : targets) {
        const auto path = SyncFolders::fileIn(folder, fileName);
        if (path) writeToLocal(*bytes, *path);
    }
    // Asked after the writes, since a suspension that arrives between two files makes writeToLocal
    // skip the rest and leaves the set incomplete.
    return isSuspendedBackupFlag_ ? Prepared::Suspended : Prepared::Written;
}

bool ImageSynUploadOperation::writeToLocal(const Bytes& data, const std::string& path) {
    if (isSuspendedBackupFlag_) return false;
    const FileManager& files = FileManager::defaultManager();
    files.removeItem(path);
    return files.writeAtomically(path, data);
}

// A photo whose bytes cannot be read is counted and passed over: handing it
// over would queue a file that is not there.
void ImageSynUploadOperation::handOver(const AssetRef& photo, Prepared prepared) {
    if (stopped_) return;
    if (prepared == Prepared::Unreadable) {
        ConsoleLog::write("backup skips unreadable photo " + photoURL(photo));
        app_->setBackupingNum(app_->backupingNum() + 1);
        startNextUpload();
        return;
    }
    if (prepared == Prepared::Suspended) {
        backupSuspendStateFlag_ = true;
        return;
    }
    // Reached only for written photos. A photo suspended in prepare uses up no number: with the
    // counter at 6 its files were named 7, and the next attempt writes 7 again, replacing what was
    // left.
    ++backupFileCounter;
    // The suspension may have been requested after prepare looked, while this call was waiting on
    // the main run loop.
    if (isSuspendedBackupFlag_) {
        backupSuspendStateFlag_ = true;
        return;
    }
    synchronousUpload(photo, backupFileCounter);
}

void ImageSynUploadOperation::synchronousUpload(const AssetRef& photo, int number) {
    if (!photo) return;
    const std::string url = photoURL(photo);
    // Recorded while its files were written: an upload of it restored after a
    // restart has just finished, and sending it again would copy it twice.
    if (isRecorded(url)) {
        app_->setBackupingNum(app_->backupingNum() + 1);
        startNextUpload();
        return;
    }
    const std::string extension = BackupPhotoFiles::extensionOf(url);
    auto info = std::make_shared<UploadInfo>(backupOwnerID(), std::nullopt, app_->photoCatalogID().value_or(""),
                                             SuffixIcon::imageFor(extension), TransferTypePhoto);
    const std::string contentName = format(kFileNameFormat, currentTimeStr_, number, extension);
    // The path is built from the same folder and name that prepare wrote to.
    const std::string filePath = SyncFolders::fileIn(SyncFolders::photoFolder(), contentName).value_or("");
    info->addUploadConent(std::make_shared<UploadContentInfo>(filePath, contentName, kPhotoDescription));
    info->setUploadInfoSystemPhotosPath(url);
    info->setIsBackUpTask(true);
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    uploader.addUploadInfo(info);
    // Must run before notificationName_ changes, because the old observer is removed by that name.
    forgetBackupEnd();
    notificationName_ = contentName;
    // Without a usable network, or once suspended, the request stays queued but is not started.
    // The run then counts as resting, and restartBackup later clears the request and takes the
    // photo again.
    if (UpDownloaderCommon::networkAvailable() && UpDownloaderCommon::allowUploadBackup() && !isSuspendedBackupFlag_) {
        // Observing starts before upload(), so an end posted early is not missed. The photo is
        // counted here, when its upload starts, not when it ends.
        observeBackupEnd(contentName);
        app_->setBackupingNum(app_->backupingNum() + 1);
        app_->setSystemPathOfPhotoBackuping(url);
        control_.scanBackupTaskIsFail();
        uploader.upload();
    } else {
        backupSuspendStateFlag_ = true;
    }
}

void ImageSynUploadOperation::observeBackupEnd(const std::string& contentName) {
    NotificationCenter::defaultCenter().addObserver(this, contentName, nullptr,
                                                    [this](const Notification&) { startNextUpload(); });
}

// An empty name means that no upload is awaited. Removing by name leaves the observer for
// kReBackupDoNotification in place.
void ImageSynUploadOperation::forgetBackupEnd() {
    if (!notificationName_.empty()) NotificationCenter::defaultCenter().removeObserver(this, notificationName_);
    notificationName_.clear();
}

void ImageSynUploadOperation::startNextUpload() {
    forgetBackupEnd();
    if (stopped_) return;
    control_.deleteTheUploadBackupTask(backupOwnerID());
    if (!BackupSettings::isOn() || mutableArray_.empty()) return;
    // The front photo is normally the one just handled: [A, B, C] becomes [B, C]. If
    // addNewTaskToBackupOperation replaced the list with [D, E] during A's upload, D has not been
    // handled, so nothing is dropped. Removing the last photo still posts a step, which finds the
    // list empty and finishes the run.
    if (!isTakeNewPhotoFlag_) mutableArray_.erase(mutableArray_.begin());
    isTakeNewPhotoFlag_ = false;
    takeStepLater();
}

void ImageSynUploadOperation::takeStepLater() {
    // Posted instead of called, so a long row of recorded or unreadable photos does not nest
    // allPhotosCollected and startNextUpload ever deeper.
    RunLoop::main().post([weak = weakSelf()] {
        if (auto self = weak.lock()) self->allPhotosCollected();
    });
}

void ImageSynUploadOperation::addNewTaskToBackupOperation(Photos photos) {
    if (!RunLoop::isMainThread()) {
        RunLoop::main().post([weak = weakSelf(), photos = std::move(photos)]() mutable {
            if (auto self = weak.lock()) self->addNewTaskToBackupOperation(std::move(photos));
        });
        return;
    }
    if (stopped_ || !app_) return;
    if (BackupSettings::isNewImagesOnly()) photos = backupNewImage(std::move(photos));
    mutableArray_ = std::move(photos);
    // Photos already handled stay in the total: 3 handled and 5 new ones give 8.
    app_->setBackupTotalNum(app_->backupingNum() + static_cast<int>(mutableArray_.size()));
    isSuspendedBackupFlag_ = false;
    // Three cases: a finished run starts on the new list at once, a working one is told that its
    // front photo is new, and a resting one is restarted.
    if (app_->isBackupFinished()) {
        if (control_.hasDownloadTask()) app_->setDownloadTaskingStartBackup(true);
        else allPhotosCollected();
    } else if (!backupSuspendStateFlag_) {
        isTakeNewPhotoFlag_ = true;
    } else {
        backupSuspendStateFlag_ = false;
        restartBackup();
    }
}

void ImageSynUploadOperation::restartBackup() {
    if (!BackupSettings::isOn() || mutableArray_.empty()) return;
    // The front photo stays in the list, so any request still queued for it has to go before it is
    // taken again.
    forgetBackupEnd();
    control_.deleteTheUploadBackupTask(backupOwnerID());
    takeStepLater();
}

ImageSynUploadOperation::Photos ImageSynUploadOperation::backupNewImage(Photos photos) {
    const std::int64_t since = BackupSettings::currentTime();
    // Goes backwards from the end and cuts at the first photo older than the limit. With times 10,
    // 30, 20, 50 and a limit of 25 it stops at 20 and keeps only 50; the 30 goes too because it
    // stands earlier. A photo without a date text counts as time 0.
    for (std::size_t index = photos.size(); index-- > 0;) {
        const Value taken = Value(photos[index]->defaultRepresentation().metadata())[kTiffKey][kDateTimeKey];
        if (fomatTimeString(taken.isString() ? std::optional(taken.string()) : std::nullopt) < since) {
            photos.erase(photos.begin(), photos.begin() + static_cast<std::ptrdiff_t>(index) + 1);
            break;
        }
    }
    return photos;
}

std::int64_t ImageSynUploadOperation::fomatTimeString(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "2014:05:06 07:08:09" splits into 2014, 05, "06 07", 08 and 09. The third part holds both
    // day and hour and is divided at the blank, so minute and second are parts 3 and 4.
    for (std::size_t colon; (colon = text->find(':', start)) != std::string::npos; start = colon + 1) {
        parts.push_back(text->substr(start, colon - start));
    }
    parts.push_back(text->substr(start));
    std::string dayPart = parts.size() > 2 ? parts[2] : std::string();
    const auto blank = dayPart.find(' ');
    const std::string hour = blank == std::string::npos ? std::string() : dayPart.substr(blank + 1);
    dayPart = dayPart.substr(0, blank);
    return BackupSettings::secondOfYear(numberAt(parts, 0), numberAt(parts, 1), Value(dayPart).intValue(),
                                        Value(hour).intValue(), numberAt(parts, 3), numberAt(parts, 4));
}

std::optional<Bytes> ImageSynUploadOperation::imageData(const AssetRef& photo) {
    const AssetRepresentation representation = photo->defaultRepresentation();
    const std::int64_t size = representation.size();
    // Checked before the cast, as a negative size would turn into a huge unsigned one.
    if (size <= 0) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(size));
    ErrorRef error;
    const std::size_t read = representation.getBytes(bytes.data(), 0, bytes.size(), &error);
    // A partial read counts as a failure: 900 of 1000 bytes give nothing, so no truncated picture
    // is backed up.
    if (read != bytes.size()) {
        ConsoleLog::write("backup cannot read photo " + representation.url());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace velora::app
