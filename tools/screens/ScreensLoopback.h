#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/ManualNetworkFlagsSource.h"
#include "testserver/CloudService.h"
#include "testserver/TestServer.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The loopback cloud service on a fresh server, with the client library
// signed in to its account, the session's user set, the network up and the
// application's data in a scratch folder that goes with this object.
// Main thread only.
class ScreensLoopback {
public:
    ScreensLoopback();
    ~ScreensLoopback();
    ScreensLoopback(const ScreensLoopback&) = delete;
    ScreensLoopback& operator=(const ScreensLoopback&) = delete;

    CloudService& cloud() { return *cloud_; }
    const std::filesystem::path& folder() const { return folder_; }
    void setNetworkUp(bool up);
    // The network's reachability flags as the platform reports them (a
    // cellular network: reachable and kReachabilityFlagIsWWAN).
    void setNetworkFlags(std::uint32_t flags);
    // Runs the main loop until done, for at most 20 seconds.
    static bool pumpUntil(const std::function<bool()>& done);
    // Runs the main loop for a while: what the scenes wait for that no state tells.
    static void runFor(int milliseconds);

private:
    TestServer server_;
    std::unique_ptr<CloudService> cloud_;
    std::filesystem::path folder_;
    std::shared_ptr<ManualNetworkFlagsSource> network_;
};

}  // namespace velora::screens
