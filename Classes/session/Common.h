#pragma once

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/core/PictureUploadType.h"
#include "Classes/session/core/TokenTimeoutAlert.h"
#include "Classes/session/core/UserSyncToken.h"
#include "Classes/session/backup/PhotoBackupControl.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Forward.h"
#include "platform/stores/Forward.h"
#include "platform/ui/Forward.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

class Document;
class StoreVersionLookup;
struct LocalPhotoRecord;

// The application's shared utility object: upload names and time texts, the
// small per-user and per-device list files in Documents (the contact-sync
// log "%@.out", the cached photo list "%@a.out", the play list
// "localMusic.out"), icons by suffix, down-scaling of pictures for upload,
// short movie names, streamed music, the update check, alerts, saving a
// photo back to the album, clearing work files, the token time-out with
// the per-user sync token, and the records of uploaded photos (Document,
// kept in the session's localPhotoURLArr).
//
// Per-user file names come from account texts through LocalFileName, so no
// account can name a file outside Documents; without an account there is no
// such file. Damaged list files read as empty and are set aside (SavedList).
//
// Created on first use from any thread; everything else belongs to the main
// thread, where the update check's reply and the alerts' answers arrive.
class Common : public UIAlertViewDelegate, public std::enable_shared_from_this<Common> {
public:
    static constexpr int kTokenTimeoutAlertTag = TokenTimeoutAlert::kTag;
    static constexpr const char* kSyncTokenKey = UserSyncToken::kListKey;
    static constexpr const char* kSyncTokenUserKey = UserSyncToken::kUserKey;
    static constexpr const char* kUserNameKey = "userName";
    // "1" or "0": sign in on its own at the next launch.
    static constexpr const char* kAutoLoginKey = "autoLogin";
    // "1" signed in, "0" signed out.
    static constexpr const char* kLoginTypeKey = "loginType";
    static constexpr const char* kMusicListFile = "localMusic.out";
    static constexpr const char* kMusicListKey = "music";
    static constexpr const char* kPicListKey = "varpic";
    // A PNG encoding longer than this is scaled down for upload.
    static constexpr std::size_t kLargestUnscaledPng = 513023;
    static constexpr double kUploadScale = 0.3;
    // Names of this many UTF-16 units or more are shortened.
    static constexpr std::size_t kShortenedNameLength = 16;
    static constexpr const char* kSavedPhotoContentIDKey = "contentID";
    static constexpr const char* kSavedPhotoPathKey = "docPath";
    static constexpr double kSavedPhotoLookupDelay = 1.0;

    using URLOpener = std::function<void(const std::string& address)>;

    static Common& sharedManager();

    int musicPlayerIndex() const { return musicPlayerIndex_; }
    void setMusicPlayerIndex(int index) { musicPlayerIndex_ = index; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    bool bigPhotoDel() const { return bigPhotoDel_; }
    void setBigPhotoDel(bool deleted) { bigPhotoDel_ = deleted; }
    bool ischooseSettingPic() const { return ischooseSettingPic_; }
    void setIschooseSettingPic(bool chosen) { ischooseSettingPic_ = chosen; }
    // 1 compressed, 0 full size.
    int picType() const { return PictureUploadType::current(); }
    void setPicType(int type) { PictureUploadType::set(type); }

    std::string getCurrentTime(std::string_view dateFormat) const;
    // "velora_" and the time as "yyyyMMddHHmmss".
    std::string getUPloadFileName() const;

    ArrayRef readContactLog() const;
    void saveContactLog(const ArrayRef& log) const;
    void saveLocalMusicList(const ArrayRef& list) const;
    void clearLocalMusicList() const;
    ArrayRef getLocalMusicList() const;
    // Saved under the session's account; read under the remembered one
    // ("userName"), as at launch.
    void savePic(const ArrayRef& list) const;
    void clearPic() const;
    ArrayRef readPic() const;
    // The list saved under the given account (the one signing in).
    ArrayRef readPic(const std::string& account) const;

    // The bundle picture of the lower-cased suffix, else "png", "mp3", "mov"
    // or "defautldoc" by the suffix as given.
    UIImageRef getLogoBySuffix(const std::string& suffix) const;
    // With picType 1, a picture whose PNG encoding is longer than
    // kLargestUnscaledPng comes back at 30% of its size; otherwise unchanged.
    graphics::Image scaleImage(const graphics::Image& image) const;
    static bool isScaledForUpload(std::size_t pngLength) { return pngLength > kLargestUnscaledPng; }
    // The first 8 and last 7 UTF-16 units around "..." for long names,
    // never splitting a surrogate pair; shorter names unchanged.
    static std::string getMovieNameByFullName(const std::string& name);

    // Stops the stream player and stops and empties the local-player slot.
    void stopPlay();
    // Plays the address in a new stream player in the stream slot.
    void playMusic(const std::string& address);

    // The update check, when the network is up.
    void isUpload();
    void getLastVersion();
    // From the check's start until its reply or failure has been handled.
    bool isCheckingVersion() const { return versionLookup_ != nullptr; }
    // The product's page in the store, through the URL opener below.
    void openStorePage();
    // Where the update alert's "确定" opens the store page: the application's
    // openURL: unless a test sets another.
    void setURLOpener(URLOpener opener) { urlOpener_ = std::move(opener); }

    // An alert with exactly these values, shown also while offline.
    static void showAlertView(const std::string& title, const std::string& message,
                              std::weak_ptr<UIAlertViewDelegate> delegate,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::optional<std::string>& otherButtonTitle);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    // The sign-in has expired: alert 142, whose answer signs out locally.
    void isTokenTimeoutCheck(int status);
    // The local sign-out: the running transfers are auto-paused and both
    // queues saved while the session still names the user; then the sign-in
    // is forgotten (the password leaves the keychain), the session cleared,
    // the screens return to a fresh home screen and the music players stop.
    void realLoginOut();
    // The running download and upload auto-paused, then both queues saved.
    void pauseAndSaveTransfers();
    // The shell's screens that the sign-out resets, installed by the shell;
    // each part left out is skipped.
    struct SignOutScreens {
        std::weak_ptr<UISplitViewController> splitView{};
        // The master list's used-space bar to full.
        std::function<void()> fillUsedSpaceBar{};
        // The selected row of the master navigation's top screen, when it
        // has one, deselected without animation.
        std::function<void()> deselectMasterRow{};
        // A new home screen inside its navigation controller.
        std::function<std::shared_ptr<UIViewController>()> makeHomeScreen{};
    };
    void setSignOutScreens(SignOutScreens screens) { signOutScreens_ = std::move(screens); }
    // The sign-out's return to a fresh home screen, in this order: the
    // used-space bar full; on the split view any modal screen dismissed,
    // the detail navigation back to its root and the master row
    // deselected; then the new home screen beside the master list. Main
    // thread.
    void returnToHomeScreen();
    // The automatic photo backup (PhotoBackupControl has the contracts).
    void startBackupOperation() { backupControl_.startBackupOperation(); }
    void stopBackupOperation() { backupControl_.stopBackupOperation(); }
    void suspendedBackupOperation() { backupControl_.suspendedBackupOperation(); }
    void addNewTaskToBackupOperation(std::vector<AssetRef> photos) {
        backupControl_.addNewTaskToBackupOperation(std::move(photos));
    }
    void addUploadTaskJudgment() { backupControl_.addUploadTaskJudgment(); }
    void stopBackupTask() { backupControl_.stopBackupTask(); }
    void startBackupTask() { backupControl_.startBackupTask(); }
    bool transmissionManagementTaskStateReturn() const { return backupControl_.transmissionManagementTaskStateReturn(); }
    bool hasDownloadTask() const { return backupControl_.hasDownloadTask(); }
    void deleteTheUploadBackupTask(const std::string& account) { backupControl_.deleteTheUploadBackupTask(account); }
    void scanBackupTaskIsFail() { backupControl_.scanBackupTaskIsFail(); }
    void checkBackupState() { backupControl_.checkBackupState(); }
    void stopCheckBackupState() { backupControl_.stopCheckBackupState(); }
    void backupGoingOn() { backupControl_.backupGoingOn(); }
    PhotoBackupControl& backupControl() { return backupControl_; }
    static std::int64_t getCurrentTimeBySecond() { return BackupSettings::secondOfYearNow(); }
    // The last token saved for the session's account, "0" when none.
    std::string getUserSyncToken() const;
    // Appends the account's token; without an account nothing is saved.
    void saveUserSyncToken(const std::string& token) const;

    // After a sign-in, with both queues read back: restarts the restored
    // transfers, one running per queue (TransferStateRestore). Main thread.
    void restoreUpDownloadTaskState(const std::string& account);
    // Looks the address up among the photos of the library's first group,
    // for each group listed; the outcome is not kept.
    void isPhotosAlbumHas(const std::string& photoURL);
    bool selectApAssetTablePicker(const std::string& photoURL) const;

    // Uploaded-photo records (Document). The session's list becomes the
    // records of the remembered account ("userName"), or stays empty
    // without one or when the store cannot be read.
    static void readPhotoURL();
    // Stores a record under the session's account and adds it to the list;
    // a record the store cannot save stays in the list (false). Main thread,
    // where the session's account belongs.
    bool saveContentIDLocal(const std::string& contentID, const std::string& photoURL,
                            const std::string& documentPath) const;
    // The content id of the first recorded photo with that address; nothing
    // when the photo still needs an upload. Any thread.
    std::optional<std::string> isNeedUpload(const std::string& photoURL) const;
    // Drops the first record of the content id from the list; once its local
    // copy is removed, from the store too.
    void deletePhotoURLModel(const std::string& contentID) const;
    // A second later (delayDoThing), records the photo library's newest
    // photo under the content id and local copy of a picture just saved
    // into the library. Main thread.
    void getPhotoURLFromPhotosAlbum(const std::string& contentID, const std::string& documentPath);
    // {"contentID", "docPath"}: lists the library's groups off the main
    // thread; each group delivered runs initApAssetTablePicker on the main
    // thread, so a library of several groups records the photo once each.
    void delayDoThing(const Dict& info);
    // Records the newest photo of the first group listed, then hands a sync
    // token kept for the content id to the session's account.
    void initApAssetTablePicker(const std::string& contentID, const std::string& documentPath);
    // How many of the upload tasks are not backup tasks; 0 without a list.
    template <class UploadTask>
    static int correctionOfQueryResults(const std::vector<std::shared_ptr<UploadTask>>* tasks) {
        if (!tasks) return 0;
        return static_cast<int>(std::count_if(tasks->begin(), tasks->end(),
                                              [](const auto& task) { return !task->isBackUpTask(); }));
    }

    // Type 0: the cell thumbnail of a backed-up photo, from the user's sync
    // folder; type 1: the picture "<name up to its first '.'>.png" in
    // Documents; none for other types, missing files and names that would
    // lead out of their folder.
    UIImageRef getLocalThumbImage(const std::string& fileName, int type) const;

    // Writes the local copy recorded for the photo-library address back into
    // the saved photos.
    void saveToPhotoAlbum(const std::string& photoURL) const;
    // Deletes the entries of Documents (empty name) or Documents/name whose
    // extension holds "_temp".
    void clearUnusedFile(const std::string& folderName) const;

private:
    Common() = default;

    int musicPlayerIndex_ = -1;
    bool isEditing_ = false;
    bool bigPhotoDel_ = false;
    bool ischooseSettingPic_ = false;
    std::shared_ptr<StoreVersionLookup> versionLookup_;
    URLOpener urlOpener_;
    SignOutScreens signOutScreens_;
    std::vector<AssetsGroupRef> assetGroups_;
    PhotoBackupControl backupControl_;

    static void installTransferHooks();
    static LocalPhotoRecord localRecord(const Document& record);
    static std::optional<std::string> userFile(const std::optional<std::string>& account, std::string_view suffix);
    static std::string documentsFile(const std::string& name);
    void offerUpdate();
    void forgetSignIn();
    // After a photo was recorded: the backup and the download queue go on.
    void letTransfersGoOn();
};

}  // namespace velora::app
