#pragma once

#include <memory>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui_testing/ScreenDriver.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The scene of the transfer screens: a guest user signed in to the loopback
// service, the application's resources, a scratch data folder, fresh user
// defaults with the automatic backup off, a reachable network that a test
// can switch, and both queues loaded from that folder.
class TransferScreenFixture : public ClientLoopbackFixture {
protected:
    ScreenDriver screenDriver;
    app::AppContextManagement& session = app::AppContextManagement::shareAppContextManagement();
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    app::Downloader& downloader = app::Downloader::sharedDownloaderWithTarget(nullptr);
    app::Uploader& uploader = app::Uploader::sharedUploaderWithTarget();

    void SetUp() override;
    void TearDown() override;

    // The automatic backup of the whole album on or off (the backup of new
    // photos stays off).
    static void setBackup(bool on);

};

}  // namespace velora::testsupport
