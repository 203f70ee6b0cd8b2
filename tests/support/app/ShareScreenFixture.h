#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/session/core/AppContextManagement.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/UIApplication.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TencentMicroblogService.h"
#include "testserver/TestServer.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The scene of the share screens: the Sina and Tencent services and the
// product's microblog site on a loopback server the microblog clients point
// at, a scratch data folder (keychain, user defaults), a signed-in mobile
// number, a reachable network a test can switch, every binding flag off, and
// the application handing each URL it is asked to open to the share kit,
// while a played browser stands for the system's.
class ShareScreenFixture : public ::testing::Test {
protected:
    ScreenDriver driver;
    TempDirectory folder;
    testserver::TestServer server;
    testserver::SinaMicroblogService sina;
    testserver::TencentMicroblogService tencent;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<platform::ui::URLOpener> opener = std::make_shared<platform::ui::URLOpener>();
    app::AppContextManagement& session = app::AppContextManagement::shareAppContextManagement();

    void SetUp() override;
    void TearDown() override;

    // Runs the main loop until done, for at most 20 seconds.
    static bool pumpUntil(const std::function<bool()>& done);
    // Messages of the shown alerts, the earliest first.
    static std::vector<std::string> alertMessages();
    // Presses the button of the latest alert with that message.
    void pressAlert(const std::string& message, const std::string& button);
    // Plays the browser on the latest page the application opened: follows
    // its "approve" or "deny" link and hands the return to the application.
    bool answerTencentSignIn(const char* link = "approve");
    // Waits for the Sina sign-in panel's page and taps its link with that
    // text; false when no panel or no such link shows.
    bool answerSinaSignIn(const char* link = "授权");
    // A Sina sign-in as a share screen keeps it, valid for an hour.
    void storeSinaSignIn();
    // Tencent posts that reached the service.
    std::size_t tencentPosts();
};

}  // namespace velora::testsupport
