#include "support/app/TransferScreenFixture.h"

#include "Classes/ApplicationHooks.h"
#include "Classes/session/core/BackupSettings.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "support/app/MeantClipping.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::testsupport {

using platform::net::ManualNetworkFlagsSource;
using platform::net::NetworkFlagsSource;

void TransferScreenFixture::SetUp() {
    ClientLoopbackFixture::SetUp();
    app::ApplicationHooks::install();
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    platform::Paths::setDataDirectory(folder.path().string());
    platform::UserDefaults::resetStandardUserDefaults();
    session.setUserID(cloud->account().mobileNumber());
    session.setGuestUser("1");
    session.setOnline(std::nullopt);
    network = ManualNetworkFlagsSource::install(platform::net::kReachabilityFlagReachable);
    setBackup(false);
    MeantClipping::markTransferScreens(screenDriver.layoutCheck());
    downloader.reloadDownloadData();
    uploader.reloadUploadData();
}

void TransferScreenFixture::TearDown() {
    NetworkFlagsSource::install(nullptr);
    session.setUserID(std::nullopt);
    // The queues are the application's own: loaded again with no one signed
    // in, they keep no task that a later test's sign-in would restore and send.
    downloader.reloadDownloadData();
    uploader.reloadUploadData();
    session.setGuestUser(std::nullopt);
    session.setOnline(std::nullopt);
    // A backup held for a user's transfer leaves its mark on the session:
    // a later test's backup run would take its first finished upload for the
    // held one's restart and stop there.
    session.setBackupTotalNum(0);
    session.setBackupingNum(0);
    session.setIsBackupTaskOnceSuspended(false);
    session.setIsBackupWorkingFlag(false);
    session.setDownloadTaskingStartBackup(false);
    dismissVisibleAlerts();
    ClientLoopbackFixture::TearDown();
    platform::Paths::setDataDirectory("");
    platform::UserDefaults::resetStandardUserDefaults();
}

void TransferScreenFixture::setBackup(bool on) {
    platform::UserDefaults::standardUserDefaults().setBool(on, app::BackupSettings::kAutomaticSynchronizationKey);
    platform::UserDefaults::standardUserDefaults().setBool(false, app::BackupSettings::kNewImageBackupKey);
}

}  // namespace velora::testsupport
