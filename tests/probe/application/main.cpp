// velora-application-probe LOG [UIApplicationMain's arguments]...
//
// An application whose delegate appends each call it hears to LOG, one line
// each, written at once: "launched", "active", "resignActive", "background",
// "foreground", "terminate", "openURL <url>", "token <hex>"; with
// VELORA_PROBE_HOLD set, "holding" once it holds its main thread for good
// after becoming active. The tests of
// UIApplicationMain run it as a child process to signal it, to hand it URLs
// from a second instance and to kill it.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "platform/crypto/Hex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/window/UIApplicationMain.h"

using namespace velora::platform;
using namespace velora::platform::ui;

namespace {

class LoggingDelegate : public UIApplicationDelegate {
public:
    explicit LoggingDelegate(const std::string& path) : log_(path, std::ios::app) {}

    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Dict&) override {
        write("launched");
        application.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge);
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override {
        write("active");
        if (std::getenv("VELORA_PROBE_HOLD")) holdMainThread();
    }
    void applicationWillResignActive(UIApplication&) override { write("resignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { write("background"); }
    void applicationWillEnterForeground(UIApplication&) override { write("foreground"); }
    void applicationWillTerminate(UIApplication&) override { write("terminate"); }
    bool applicationHandleOpenURL(UIApplication&, const Url& url) override {
        write("openURL " + url.absoluteString());
        return true;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Bytes& token) override {
        write("token " + crypto::Hex::encode(token, crypto::Hex::Case::Lower));
    }

private:
    void write(const std::string& line) { log_ << line << std::endl; }
    // As a long piece of work would, past any signal.
    void holdMainThread() {
        RunLoop::main().post([this] {
            write("holding");
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        });
    }

    std::ofstream log_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: velora-application-probe LOG [arguments]..." << std::endl;
        return 2;
    }
    const std::string log = argv[1];
    window::registerApplicationDelegateClass("LoggingDelegate", [log] { return std::make_shared<LoggingDelegate>(log); });
    // The log stands where the program's name would.
    return window::UIApplicationMain(argc - 1, argv + 1, nullptr, "LoggingDelegate");
}
