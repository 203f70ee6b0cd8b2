/*
 * Gathers services that the session's screens and transfer queues share: lists kept as files,
 * shortened names and scaled pictures, the store version check, signing out, and the record of
 * uploaded photos. That record lives twice, in the Document store and in the session's in-memory
 * list, and the methods that load, add or delete records work on both. After a picture has been
 * saved to the album, a delayed search finds its address, records it and lets waiting transfers go
 * on. Signing out pauses and saves the transfers first, then clears the account, then resets the
 * screens.
 */
#include "Classes/session/Common.h"

#include "Classes/uikit/OutsideAddress.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/store/SynchTask.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/session/core/SessionAlert.h"
#include "Classes/session/core/SuffixIcon.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/core/UploadFileName.h"
#include "Classes/session/core/UserSyncToken.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/SavedList.h"
#include "Classes/session/StoreVersionLookup.h"
#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/transfers/TransferSessionHooks.h"
#include "Classes/session/transfers/TransferStateRestore.h"
#include "Classes/session/MusicPlayback.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/VersionCheckSettings.h"
#include "Classes/session/core/LocalPhotoRecord.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "platform/stores/AssetsLibrary.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/stores/Predicate.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UISplitViewController.h"
#include "platform/ui/UIWindow.h"
#include "Classes/Namespace.h"
#include "Classes/uikit/FirstWindow.h"

namespace velora::app {

namespace {

constexpr const char* kContactLogSuffix = ".out";
constexpr const char* kPicListSuffix = "a.out";
constexpr const char* kTempMark = "_temp";
constexpr const char* kUserFilter = "userID = %@";
constexpr const char* kContentFilter = "contentID = %@";
constexpr const char* kUpdateHintTitle = "提示";
constexpr const char* kUpdateQuestion = "是否获取最新版本？";
constexpr const char* kCancel = "取消";
constexpr const char* kOkButton = "确定";
constexpr int kOpenStoreButton = 1;
constexpr std::size_t kKeptHead = 8;
constexpr std::size_t kKeptTail = 7;
constexpr int kCellThumbnailType = 0;
constexpr int kDocumentsPngType = 1;

// Goes by the last dot: "a.tar.gz" gives "gz". A name without a dot, or ending in one, gives an
// empty string.
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// UTF-16 writes a character above U+FFFF as a lead unit followed by a trail unit; a cut between
// the two would leave half a character on either side.
bool isLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Common& Common::sharedManager() {
    static const std::shared_ptr<Common> instance = [] {
        // The new object is handed on as "made" because a call to sharedManager() in here would
        // re-enter the initialisation of its own static. The transfer hooks do call it, but from
        // inside their lambdas, when a queue reports something.
        std::shared_ptr<Common> made(new Common);
        // The requests and queues below show the sign-in's time-out; its answer signs out here.
        TokenTimeoutAlert::setAnswerer(made);
        installTransferHooks();
        return made;
    }();
    return *instance;
}

// The queues tell the backup of the user's own transfers and this object of
// the photos they uploaded.
void Common::installTransferHooks() {
    TransferSessionHooks::install({
        .userTransferQueued = [] { sharedManager().addUploadTaskJudgment(); },
        .userTransferStopped =
            [] {
                Common& common = sharedManager();
                if (!common.transmissionManagementTaskStateReturn()) common.startBackupTask();
            },
        .photoUploaded =
            [](const std::string& contentID, const std::string& photoURL, const std::string& localPath) {
                sharedManager().saveContentIDLocal(contentID, photoURL, localPath);
            },
        .savedPictureUploaded =
            [](const std::string& contentID, const std::string& localPath) {
                sharedManager().getPhotoURLFromPhotosAlbum(contentID, localPath);
            },
    });
}

std::string Common::getCurrentTime(std::string_view dateFormat) const {
    return DateFormatter(dateFormat).stringFromNow();
}

std::string Common::getUPloadFileName() const { return UploadFileName::now(); }

std::string Common::documentsFile(const std::string& name) { return Paths::documentsDirectory() + "/" + name; }

// Can answer null, so callers must check: the readers then return an empty array, and the methods
// that write or remove do nothing.
std::optional<std::string> Common::userFile(const std::optional<std::string>& account, std::string_view suffix) {
    return LocalFileName::pathIn(Paths::documentsDirectory(), account, suffix);
}

ArrayRef Common::readContactLog() const {
    const auto path = userFile(AppContextManagement::shareAppContextManagement().userID(), kContactLogSuffix);
    return path ? SavedList::readPropertyList(*path) : Array::make();
}

void Common::saveContactLog(const ArrayRef& log) const {
    const auto path = userFile(AppContextManagement::shareAppContextManagement().userID(), kContactLogSuffix);
    if (path) SavedList::writePropertyList(log, *path);
}

void Common::saveLocalMusicList(const ArrayRef& list) const {
    // The archive replaces the file in one step: removing it first would lose
    // the list to a crash in between.
    SavedList::writeArchive(list, documentsFile(kMusicListFile), kMusicListKey);
}

void Common::clearLocalMusicList() const { FileManager::defaultManager().removeItem(documentsFile(kMusicListFile)); }

ArrayRef Common::getLocalMusicList() const {
    const std::string path = documentsFile(kMusicListFile);
    ArrayRef list = SavedList::readArchive(path, kMusicListKey);
    // The list is accepted or refused as a whole. After a refusal the file is set aside and the
    // caller gets an empty array.
    if (PlayListMusicModel::holdsOnlyEntries(*list)) return list;
    // Another kind of element would reach the play list's readers.
    DamagedFile::setAside(path);
    return Array::make();
}

void Common::savePic(const ArrayRef& list) const {
    clearPic();
    const auto path = userFile(AppContextManagement::shareAppContextManagement().userID(), kPicListSuffix);
    if (path) SavedList::writeArchive(list, *path, kPicListKey);
}

void Common::clearPic() const {
    const auto path = userFile(AppContextManagement::shareAppContextManagement().userID(), kPicListSuffix);
    if (path) FileManager::defaultManager().removeItem(*path);
}

// Goes by the remembered user name, which forgetSignIn leaves in the defaults, while savePic and
// clearPic go by the session's userID, which it empties. This finds what savePic wrote when both
// name the same account.
ArrayRef Common::readPic() const {
    const Value account = UserDefaults::standardUserDefaults().stringForKey(kUserNameKey);
    return account.isString() ? readPic(account.string()) : Array::make();
}

ArrayRef Common::readPic(const std::string& account) const {
    const auto path = userFile(account, kPicListSuffix);
    return path ? SavedList::readArchive(*path, kPicListKey) : Array::make();
}

UIImageRef Common::getLogoBySuffix(const std::string& suffix) const { return SuffixIcon::imageFor(suffix); }

// Falls back to the image it was given at each step that does not apply or fails: another picType,
// no PNG encoding, a size that isScaledForUpload turns down, no bitmap context or no image from
// it. A caller therefore always gets a picture, though not always a smaller one.
graphics::Image Common::scaleImage(const graphics::Image& image) const {
    if (picType() != 1) return image;
    // Encoded only to learn how many bytes the picture takes as a PNG; the encoded data itself is
    // not returned.
    const auto png = graphics::PngCodec::encode(image);
    if (!png || !isScaledForUpload(png->size())) return image;
    const graphics::CGSize size = image.size();
    auto context = graphics::BitmapContext::create({size.width * kUploadScale, size.height * kUploadScale});
    if (!context) return image;
    // The context is already created at the reduced size, so the drawing must shrink by the same
    // factor. With a scale of 0.5, a 400 by 300 picture would fill a 200 by 150 context; without
    // this line only a part of it would fit.
    context->context().scaleCTM(kUploadScale, kUploadScale);
    context->context().drawImageAtPoint(image, {0, 0});
    return context->image().value_or(image);
}

// Keeps the first 8 and the last 7 UTF-16 units around three dots, so a shortened name has at most
// 18 units: "holiday_in_the_mountains.mp4" would become "holiday_...ins.mp4", which leaves the
// extension readable. kShortenedNameLength must stay at 8 or more, since the eighth unit is read
// without a further check.
std::string Common::getMovieNameByFullName(const std::string& name) {
    const std::u16string units = Text::toUtf16(name);
    if (units.size() < kShortenedNameLength) return name;
    std::size_t headEnd = kKeptHead;
    // If the eighth unit is a lead surrogate, its partner falls outside the head, so the head
    // shrinks to 7 units.
    if (isLeadSurrogate(units[headEnd - 1])) --headEnd;
    std::size_t tailStart = units.size() - kKeptTail;
    // If the tail begins with a trail surrogate, its partner has been cut away, so the tail
    // shrinks to 6 units.
    if (isTrailSurrogate(units[tailStart])) ++tailStart;
    return Text::fromUtf16(units.substr(0, headEnd)) + "..." + Text::fromUtf16(units.substr(tailStart));
}

void Common::stopPlay() { MusicPlayback::stopPlay(); }

void Common::playMusic(const std::string& address) {
    // Escaped before parsing, since a raw space or a Chinese character is not legal in a URL.
    MusicPlayback::playStream(Url::parse(PercentEscapes::escapeUrlText(address)));
}

void Common::isUpload() {
    if (UpDownloaderCommon::hasNetWork()) getLastVersion();
}

void Common::getLastVersion() {
    // An older check's late answer would end this one's wait or offer twice.
    if (versionLookup_) versionLookup_->cancel();
    versionLookup_ = StoreVersionLookup::start([this](const std::optional<std::string>& published) {
        // Cleared once the answer is in, so that the next check finds no lookup to cancel. A
        // missing or empty version ends the check without a question to the user.
        versionLookup_.reset();
        if (published && !published->empty() && StoreVersionLookup::isOtherThanOwnVersion(*published)) offerUpdate();
    });
}

void Common::offerUpdate() { showAlertView(kUpdateHintTitle, kUpdateQuestion, weak_from_this(), kCancel, kOkButton); }

void Common::showAlertView(const std::string& title, const std::string& message,
                           std::weak_ptr<UIAlertViewDelegate> delegate,
                           const std::optional<std::string>& cancelButtonTitle,
                           const std::optional<std::string>& otherButtonTitle) {
    SessionAlert::show(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitle);
}

// Answers two alerts, told apart by the tag. The sign-in time-out signs out whichever button is
// pressed; the update question opens the store page on button 1, the one after Cancel, and does
// nothing on the other.
void Common::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kTokenTimeoutAlertTag) {
        realLoginOut();
        return;
    }
    if (buttonIndex == kOpenStoreButton) openStorePage();
}

void Common::openStorePage() {
    const VersionCheckSettings& settings = VersionCheckSettings::shared();
    const std::string address = settings.storePage(settings.storeId);
    // An installed urlOpener_ takes the address instead of OutsideAddress, so just one of the two
    // opens it.
    if (urlOpener_) {
        urlOpener_(address);
    } else {
        OutsideAddress::open(address);
    }
}

void Common::isTokenTimeoutCheck(int) { TokenTimeoutAlert::show(); }

// The order matters: transfers are paused and saved while the session still has its userID, which
// forgetSignIn then empties. The screens go home after that, and the log-off flag is set last,
// when the account is gone and the music has been stopped.
void Common::realLoginOut() {
    FirstWindow::takeTouches(true);
    pauseAndSaveTransfers();
    forgetSignIn();
    settingSpaceAnimateFlag = true;
    rootSpaceAnimateFlag = true;
    returnToHomeScreen();
    MusicPlayback::stopAndClearAll();
    AppContextManagement::shareAppContextManagement().setIsLogoff(true);
}

// The running download and upload are paused before saveTaskInfo, so that the saving comes after
// the change of state. With nothing running, the task information is saved all the same.
void Common::pauseAndSaveTransfers() {
    Downloader& downloader = Downloader::sharedDownloaderWithTarget(nullptr);
    Uploader& uploader = Uploader::sharedUploaderWithTarget(this);
    if (const auto download = downloader.runningTask()) downloader.autoPauseDownloadTask(download->contentID());
    if (const auto upload = uploader.runningTask()) uploader.autoPauseUploadTask(upload->taskID());
    downloader.saveTaskInfo();
    uploader.saveTaskInfo();
}

// The remembered account ("userName") stays for the sign-in screen.
void Common::forgetSignIn() {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    session.setLoginType("0");
    defaults.setObject(Value("0"), kAutoLoginKey);
    defaults.setObject(Value("0"), kLoginTypeKey);
    const Value remembered = defaults.stringForKey(kUserNameKey);
    if (remembered.isString()) RememberedPassword::forget(remembered.string());
    // The remembered name and the session's account can differ, so the password is forgotten for
    // both. This has to come before setUserID(std::nullopt) below, which would leave no account to
    // look up.
    if (const auto account = session.userID()) RememberedPassword::forget(*account);
    defaults.synchronize();
    session.setUserID(std::nullopt);
    session.setPassWord(std::nullopt);
    session.setRealUserID(std::nullopt);
}

// The used-space bar is refilled even when the split view is gone; the rest needs the split view.
// What is presented over it is dismissed first, then the detail side is popped to its root and the
// master row deselected.
void Common::returnToHomeScreen() {
    if (signOutScreens_.fillUsedSpaceBar) signOutScreens_.fillUsedSpaceBar();
    const auto splitView = signOutScreens_.splitView.lock();
    if (!splitView) return;
    if (splitView->presentedViewController()) splitView->dismissViewControllerAnimated(false);
    const auto controllers = splitView->viewControllers();
    if (controllers.size() > 1) {
        if (auto detail = std::dynamic_pointer_cast<UINavigationController>(controllers[1])) {
            detail->popToRootViewControllerAnimated(false);
        }
    }
    if (signOutScreens_.deselectMasterRow) signOutScreens_.deselectMasterRow();
    if (!signOutScreens_.makeHomeScreen || controllers.empty()) return;
    // Keeps the first controller and replaces whatever followed it: master and detail become
    // master and a fresh home screen. Without a maker for that screen, or without controllers, the
    // arrangement stays as it is.
    splitView->setViewControllers({controllers.front(), signOutScreens_.makeHomeScreen()});
}

void Common::restoreUpDownloadTaskState(const std::string& account) {
    TransferStateRestore(Uploader::sharedUploaderWithTarget(this), Downloader::sharedDownloaderWithTarget(nullptr))
        .restore(account);
}

void Common::isPhotosAlbumHas(const std::string& photoURL) {
    assetGroups_.clear();
    std::weak_ptr<Common> weakSelf = weak_from_this();
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeAll,
        [weakSelf, photoURL](const AssetsGroupRef& group, bool&) {
            auto self = weakSelf.lock();
            if (!group || !self) return;
            self->assetGroups_.push_back(group);
            self->selectApAssetTablePicker(photoURL);
        },
        [](const ErrorRef&) {});
}

bool Common::selectApAssetTablePicker(const std::string& photoURL) const {
    if (assetGroups_.empty()) return false;
    const AssetsGroupRef& group = assetGroups_.front();
    group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
    bool found = false;
    group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool& stop) {
        if (asset && asset->defaultRepresentation().url() == photoURL) found = stop = true;
    });
    return found;
}

std::string Common::getUserSyncToken() const { return UserSyncToken::read(); }

void Common::saveUserSyncToken(const std::string& token) const { UserSyncToken::save(token); }

void Common::readPhotoURL() {
    LocalPhotoList& list = AppContextManagement::shareAppContextManagement().localPhotoURLArr();
    // Emptied before anything can fail, so that an early return leaves an empty list and not the
    // photos of an account loaded before.
    list.replace({});
    const Value account = UserDefaults::standardUserDefaults().stringForKey(kUserNameKey);
    if (!account.isString()) return;
    const auto filter = Predicate::withFormat(kUserFilter, {account});
    const auto records = filter ? Document::fetchWithPredicate(*filter) : std::nullopt;
    if (!records) return;
    std::vector<LocalPhotoRecord> loaded;
    for (const auto& record : *records) loaded.push_back(localRecord(*record));
    list.replace(std::move(loaded));
}

// Writes the record to the store and appends a copy to the session's list, where isNeedUpload and
// deletePhotoURLModel look, so they find it without another readPhotoURL. Without a new entity it
// answers false and leaves the list alone; otherwise the answer is that of the commit.
bool Common::saveContentIDLocal(const std::string& contentID, const std::string& photoURL,
                                const std::string& documentPath) const {
    const auto record = Document::newEntity();
    if (!record) return false;
    record->setUserID(AppContextManagement::shareAppContextManagement().userID());
    record->setContentID(contentID);
    record->setPhotoURL(photoURL);
    record->setPicDocumentPath(documentPath);
    const bool saved = Document::commit();
    AppContextManagement::shareAppContextManagement().localPhotoURLArr().append(localRecord(*record));
    return saved;
}

// Answers with the content ID recorded for the photo, not with yes or no. Null means that the list
// has no record of this address or that its record carries no ID.
std::optional<std::string> Common::isNeedUpload(const std::string& photoURL) const {
    const auto record = AppContextManagement::shareAppContextManagement().localPhotoURLArr().firstWithPhotoURL(photoURL);
    return record ? record->contentID : std::nullopt;
}

// Works from the quickest copy to the lasting one: the entry in memory, then the picture file,
// then the stored record. The record is deleted only after the file has been removed, so a file
// that could not be removed keeps the record that names its path.
void Common::deletePhotoURLModel(const std::string& contentID) const {
    const auto removed =
        AppContextManagement::shareAppContextManagement().localPhotoURLArr().removeFirstWithContentID(contentID);
    if (!removed || !removed->picDocumentPath) return;
    const FileManager& files = FileManager::defaultManager();
    if (!files.fileExists(*removed->picDocumentPath) || !files.removeItem(*removed->picDocumentPath)) return;
    const auto context = Document::managedObjectContextForCurrentThread();
    const auto stored = context->objectWithID(removed->objectID);
    if (!stored) return;
    context->deleteObject(stored);
    Document::commit();
}

// Packs both strings under the keys that delayDoThing reads and calls it on the main run loop
// after kSavedPhotoLookupDelay seconds. The weak reference means that a pending call neither keeps
// this object alive nor reaches a destroyed one.
void Common::getPhotoURLFromPhotosAlbum(const std::string& contentID, const std::string& documentPath) {
    const Dict info{{kSavedPhotoContentIDKey, contentID}, {kSavedPhotoPathKey, documentPath}};
    std::weak_ptr<Common> weakSelf = weak_from_this();
    RunLoop::main().performAfter(seconds(kSavedPhotoLookupDelay), [weakSelf, info] {
        if (auto self = weakSelf.lock()) self->delayDoThing(info);
    });
}

void Common::delayDoThing(const Dict& info) {
    const Value contentID = info.get(kSavedPhotoContentIDKey);
    const Value path = info.get(kSavedPhotoPathKey);
    if (!contentID.isString() || !path.isString()) return;
    assetGroups_.clear();
    std::weak_ptr<Common> weakSelf = weak_from_this();
    // The captures copy the plain strings out of the two values, whose type was checked above, so
    // the block does not depend on info, which may be gone when it runs.
    DispatchQueue::global()->async([weakSelf, contentID = contentID.string(), path = path.string()] {
        AssetsLibrary().enumerateGroupsWithTypes(
            AssetsGroup::kTypeAll,
            [weakSelf, contentID, path](const AssetsGroupRef& group, bool&) {
                auto self = weakSelf.lock();
                if (!group || !self) return;
                self->assetGroups_.push_back(group);
                self->initApAssetTablePicker(contentID, path);
            },
            [](const ErrorRef&) {});
    });
}

void Common::initApAssetTablePicker(const std::string& contentID, const std::string& documentPath) {
    if (assetGroups_.empty()) return;
    const AssetsGroupRef& group = assetGroups_.front();
    group->setAssetsFilter(AssetsGroup::Filter::AllPhotos);
    std::optional<std::string> newest;
    group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
        // The enumeration is never stopped, so each asset overwrites the one before and the last
        // one stays: addresses a, b and c leave c. The result is the newest photo as long as the
        // group lists its photos oldest first.
        if (asset) newest = asset->defaultRepresentation().url();
    });
    // An empty library has no photo to count as uploaded.
    if (newest) saveContentIDLocal(contentID, *newest, documentPath);
    const auto filter = Predicate::withFormat(kContentFilter, {contentID});
    // The token is saved only when a single task is stored, that task belongs to this content and
    // it carries a token. With two tasks stored, the count is 2 and the saved token stays as it
    // was.
    if (SynchTask::count() == 1 && filter) {
        if (const auto task = SynchTask::getWithPredicate(*filter); task && task->newSyncToken())
            saveUserSyncToken(*task->newSyncToken());
    }
    SynchTask::commit();
    letTransfersGoOn();
}

void Common::letTransfersGoOn() {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    if (session.isBackupTaskOnceSuspended()) startBackupTask();
    if (BackupSettings::isOn() && session.downloadTaskingStartBackup() && !hasDownloadTask()) {
        // The flag is lowered before the notification is posted, because observers run inside
        // post(); one that led back here would otherwise find the flag still up and post again.
        session.setDownloadTaskingStartBackup(false);
        NotificationCenter::defaultCenter().post(Uploader::kReBackupDoNotification);
    }
    Downloader::sharedDownloaderWithTarget(nullptr).beginNextUnstartTask();
}

LocalPhotoRecord Common::localRecord(const Document& record) {
    return {record.objectID(), record.userID(), record.contentID(), record.photoURL(), record.picDocumentPath()};
}

// Type 0 looks in the cell folder under the full name, type 1 in the documents folder for a PNG.
// The PNG's name is cut at the first dot, so "trip.old.jpg" gives "trip.png", and a name without a
// dot just gains ".png". Another type has no path and gives null.
UIImageRef Common::getLocalThumbImage(const std::string& fileName, int type) const {
    std::optional<std::string> path;
    if (type == kCellThumbnailType) path = SyncFolders::fileIn(SyncFolders::cellFolder(), fileName);
    if (type == kDocumentsPngType) {
        path = SyncFolders::fileIn(Paths::documentsDirectory(), fileName.substr(0, fileName.find('.')) + ".png");
    }
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

// Writes the local file recorded for the address, not the photo at the address itself; with no
// record or no path nothing is written. The outcome is not reported to the caller.
void Common::saveToPhotoAlbum(const std::string& photoURL) const {
    const auto record = AppContextManagement::shareAppContextManagement().localPhotoURLArr().firstWithPhotoURL(photoURL);
    if (!record || !record->picDocumentPath || record->picDocumentPath->empty()) return;
    AssetsLibrary().writeImageToSavedPhotosAlbum(LibraryImage::fromFile(*record->picDocumentPath), nullptr,
                                                 [](const std::string&, const ErrorRef&) {});
}

void Common::clearUnusedFile(const std::string& folderName) const {
    const std::string documents = Paths::documentsDirectory();
    const std::string folder = folderName.empty() ? documents : documents + "/" + folderName;
    // The folder name is joined to the path as given, so one with ".." in it could lead out of the
    // documents folder; this check ends the call before anything is listed or removed.
    if (!FileManager::isInside(documents, folder)) return;
    const FileManager& files = FileManager::defaultManager();
    const auto entries = files.contentsOfDirectory(folder);
    if (!entries) return;
    for (const std::string& entry : *entries) {
        // The mark counts in the extension alone: "a.jpg_temp" is removed, while "my_temp.jpg" and
        // the dotless "a_temp" stay. Entries of the folder itself are looked at, not those of its
        // subfolders.
        if (extensionOf(entry).find(kTempMark) != std::string::npos) files.removeItem(folder + "/" + entry);
    }
}

}  // namespace velora::app
