/*
 * Stores the two backup settings in the user defaults and starts or stops the photo backup to
 * match. load copies a stored value into the applied flag without touching the backup, while
 * turnOn and turnOff compare with that flag first, so a setting loaded as on makes the next turnOn
 * return at once. Both write and synchronize the defaults before they call on the shared Common
 * object.
 */
#include "Classes/shell/settings/PhotoBackupSwitches.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

const char* backupKeyOf(PhotoBackupSwitches::Which which) {
    return which == PhotoBackupSwitches::Which::AllPhotos ? BackupSettings::kAutomaticSynchronizationKey
                                                          : BackupSettings::kNewImageBackupKey;
}

}  // namespace

bool PhotoBackupSwitches::load(Which which) {
    return applied(which) = UserDefaults::standardUserDefaults().boolForKey(backupKeyOf(which));
}

void PhotoBackupSwitches::turnOn(Which which) {
    if (applied(which)) return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(true, backupKeyOf(which));
    // The guard above lets only a change from off to on get here, so a repeated turnOn keeps the
    // earlier time.
    if (which == Which::NewPhotos) defaults.setInteger(Common::getCurrentTimeBySecond(), BackupSettings::kCurrentTimeKey);
    defaults.synchronize();
    // When a condition fails only the start is left out; the setting still counts as stored and
    // applied.
    if (UpDownloaderCommon::isHaveNetWork() && UpDownloaderCommon::allowUploadBackup() &&
        AppContextManagement::shareAppContextManagement().online() == "1") {
        Common::sharedManager().startBackupOperation();
    }
    applied(which) = true;
}

void PhotoBackupSwitches::turnOff(Which which) {
    if (!applied(which)) return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(false, backupKeyOf(which));
    if (which == Which::NewPhotos) defaults.removeObjectForKey(BackupSettings::kCurrentTimeKey);
    defaults.synchronize();
    Common::sharedManager().stopBackupOperation();
    applied(which) = false;
    // Posted last, so an observer called from here finds the setting already off.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(Uploader::kAutomaticBackupTaskFinishedNotification);
    center.post(BackupSettings::kUploadBackupTaskCountNotification);
}

}  // namespace velora::app
