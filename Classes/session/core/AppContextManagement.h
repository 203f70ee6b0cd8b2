#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "Classes/session/core/LocalPhotoList.h"
#include "platform/foundation/GuardedFields.h"
#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

using OptionalText = std::optional<std::string>;

// Make the settings screen's and the master list's used-space bars sweep down
// from full at their next update. Main thread only.
extern bool settingSpaceAnimateFlag;
extern bool rootSpaceAnimateFlag;

#define VELORA_SESSION_FIELD(Type, getter, setter, initial) \
public:                                                     \
    Type getter() const { return getter##_; }               \
    void setter(Type value) { getter##_ = std::move(value); } \
                                                            \
private:                                                    \
    Type getter##_ = initial;

#define VELORA_SESSION_ATOMIC(Type, getter, setter)                                   \
public:                                                                               \
    Type getter() const { return getter##_.load(std::memory_order_relaxed); }          \
    void setter(Type value) { getter##_.store(value, std::memory_order_relaxed); }     \
                                                                                      \
private:                                                                              \
    std::atomic<Type> getter##_{};

// The signed-in session: who is signed in, what the sign-in chain returned
// (user ids, tokens, the six catalog ids), the quota, the mode flags the
// screens consult and values carried between screens. Holds values only and
// persists nothing. Texts start null, flags NO, numbers 0, lists null.
//
// Threads: the fields of the automatic photo backup (counters, its flags and
// systemPathOfPhotoBackuping) and the uploaded photos (localPhotoURLArr) may
// be read and written from any thread; every other field belongs to the main
// thread. The shared object is created on first use and lives for the process.
class AppContextManagement : private GuardedFields {
public:
    // The one session object; the first call also sets settingSpaceAnimateFlag.
    static AppContextManagement& shareAppContextManagement();

    AppContextManagement() = default;
    AppContextManagement(const AppContextManagement&) = delete;
    AppContextManagement& operator=(const AppContextManagement&) = delete;

    // Account and sign-in.
    VELORA_SESSION_FIELD(OptionalText, userID, setUserID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, passWord, setPassWord, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, realUserID, setRealUserID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, logOutIDString, setLogOutIDString, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, strTolvan4Token, setStrTolvan4Token, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, aasToken, setAasToken, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, aasLogoutToken, setAasLogoutToken, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, loginType, setLoginType, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, online, setOnline, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, guestUser, setGuestUser, std::nullopt)
    VELORA_SESSION_FIELD(int, loginWay, setLoginWay, 0)
    VELORA_SESSION_FIELD(bool, isLogoff, setIsLogoff, false)
    VELORA_SESSION_FIELD(bool, isFirstLoginMesg, setIsFirstLoginMesg, false)
    VELORA_SESSION_FIELD(OptionalText, deviceToken, setDeviceToken, std::nullopt)
    // Whether the last deletion of a cloud contact succeeded.
    VELORA_SESSION_FIELD(bool, deleteSuccess, setDeleteSuccess, false)

    // Quota and catalogs.
    VELORA_SESSION_FIELD(OptionalText, diskSize, setDiskSize, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, freeDiskSize, setFreeDiskSize, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, photoCatalogID, setPhotoCatalogID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, videoCatalogID, setVideoCatalogID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, musicCatalogID, setMusicCatalogID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, docCatalogID, setDocCatalogID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, syncCatalogID, setSyncCatalogID, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, EBookeCatalogID, setEBookeCatalogID, std::nullopt)

    // Lists and caches; shared with whoever assigned them.
    VELORA_SESSION_FIELD(ArrayRef, cachPicArray, setCachPicArray, nullptr)
    VELORA_SESSION_FIELD(int, timeFirstShow, setTimeFirstShow, 0)
    VELORA_SESSION_FIELD(ArrayRef, playLocalMusic, setPlayLocalMusic, nullptr)

    // Music player, share screen and screen flags.
    VELORA_SESSION_FIELD(OptionalText, musicName, setMusicName, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, playMusicNmae, setPlayMusicNmae, std::nullopt)
    VELORA_SESSION_FIELD(OptionalText, saveMusicName, setSaveMusicName, std::nullopt)
    VELORA_SESSION_FIELD(bool, isNatureMusic, setIsNatureMusic, false)
    VELORA_SESSION_FIELD(bool, isNetWorkMusicPlay, setIsNetWorkMusicPlay, false)
    VELORA_SESSION_FIELD(bool, isMusicListPlay, setIsMusicListPlay, false)
    VELORA_SESSION_FIELD(bool, sinaShare, setSinaShare, false)
    VELORA_SESSION_FIELD(bool, qqShare, setQqShare, false)
    VELORA_SESSION_FIELD(bool, sinaConect, setSinaConect, false)
    VELORA_SESSION_FIELD(bool, qqConect, setQqConect, false)
    VELORA_SESSION_FIELD(bool, rootPopNotification, setRootPopNotification, false)
    VELORA_SESSION_FIELD(bool, isNewUser, setIsNewUser, false)
    VELORA_SESSION_FIELD(bool, isFromRoot, setIsFromRoot, false)
    VELORA_SESSION_FIELD(bool, isButtonSelectedFlag, setIsButtonSelectedFlag, false)

    // Automatic photo backup: any thread.
    VELORA_SESSION_ATOMIC(int, backupTotalNum, setBackupTotalNum)
    VELORA_SESSION_ATOMIC(int, backupingNum, setBackupingNum)
    VELORA_SESSION_ATOMIC(bool, isBackupTaskOnceSuspended, setIsBackupTaskOnceSuspended)
    VELORA_SESSION_ATOMIC(bool, downloadTaskingStartBackup, setDownloadTaskingStartBackup)
    VELORA_SESSION_ATOMIC(bool, isBackupWorkingFlag, setIsBackupWorkingFlag)
    VELORA_SESSION_ATOMIC(bool, isBackupFinished, setIsBackupFinished)

public:
    // The uploaded photos; any thread.
    LocalPhotoList& localPhotoURLArr() { return localPhotoURLArr_; }
    const LocalPhotoList& localPhotoURLArr() const { return localPhotoURLArr_; }

    OptionalText systemPathOfPhotoBackuping() const { return read(systemPathOfPhotoBackuping_); }
    void setSystemPathOfPhotoBackuping(OptionalText value) { write(systemPathOfPhotoBackuping_, std::move(value)); }

private:
    LocalPhotoList localPhotoURLArr_;
    OptionalText systemPathOfPhotoBackuping_;
};

#undef VELORA_SESSION_FIELD
#undef VELORA_SESSION_ATOMIC

}  // namespace velora::app
