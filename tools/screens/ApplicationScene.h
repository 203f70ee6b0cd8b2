#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/UIWindow.h"
#include "testserver/CloudService.h"
#include "testserver/TestServer.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::app {
class QuindleforIpadAppDelegate;
}

namespace velora::screens {

// The whole application as velora shows it: the delegate's launch (the
// split view of the master list and the home screen, in its own window),
// signed in on an account of the scene's own loopback server (so no other
// scene's files or transfers show), the first-run guide already seen:
//   "application.png"              signed in, kHeldDownloads downloads in the
//                                  queue (the first held by the loopback)
//                                  and the used-space bar at its share
//   "application-offline.png"      the header once the network went
//   "application-2g.png"           the 2G prompt over the running download
//                                  after a change to a cellular network
//   "application-upload-menu.png"  row 8's upload choice
//   "application-transfers.png"    row 10's transfer popover
// The writer is given the delegate's window; the 2G prompt stands beside it
// on the screen, so the pictures are of the screen. Every setting the scene
// changes is put back at its end. Main thread only.
class ApplicationScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    static constexpr const char* kAccount = "13800000048";
    static constexpr int kHeldDownloads = 3;
    // Megabytes: 7.0G of 20.0G used, the bar at 0.35.
    static constexpr const char* kDiskSize = "20480";
    static constexpr const char* kFreeDiskSize = "13312";
    static constexpr float kUsedShare = 0.35f;
    static constexpr const char* kPreviousLaunch = "2026-12-01";

    ApplicationScene(ScreensLoopback& loopback, SceneClock& clock);
    ~ApplicationScene();
    ApplicationScene(const ApplicationScene&) = delete;
    ApplicationScene& operator=(const ApplicationScene&) = delete;

    // Writes every picture; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    struct Former {
        std::optional<std::string> server, mobileNumber, aasToken, userID, guestUser, loginType, online, diskSize,
            freeDiskSize;
        Value automaticBackup, newImageBackup;
    };

    ScreensLoopback& loopback_;
    SceneClock& clock_;
    testserver::TestServer server_;
    std::unique_ptr<CloudService> cloud_;
    Former former_;
    std::shared_ptr<app::QuindleforIpadAppDelegate> delegate_;

    void useOwnAccount();
    void putBack();
    void launchSignedIn();
    void queueHeldDownloads();
    // Moves the standing clock on in small steps, running the main loop
    // after each, so that every timer on the way fires in its turn.
    void advance(double seconds);
    // A touch on the master list's row, as a person's.
    bool tapRow(int row);
    bool writeSignedIn(const Writer& write);
    // The popover that the row opens (row 8's upload choice or row 10's
    // transfers), closed again afterwards.
    bool writePopover(const Writer& write, int row, const std::string& fileName);
    bool writeOffline(const Writer& write);
    bool writeCellularPrompt(const Writer& write);
};

}  // namespace velora::screens
