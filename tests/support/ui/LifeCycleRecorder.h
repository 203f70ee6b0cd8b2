#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "support/system/Namespace.h"

namespace velora::testsupport {

// An application delegate that writes down each call it hears and each
// life-cycle notification the application posts, in order: "didBecomeActive",
// "posted UIApplicationDidBecomeActiveNotification", "handleOpenURL <url>"...
class LifeCycleRecorder : public platform::ui::UIApplicationDelegate {
public:
    std::vector<std::string> events;
    bool acceptLaunch = true;
    // Posted to the main run loop at launch.
    std::function<void()> afterLaunch;
    std::vector<Bytes> tokens;

    LifeCycleRecorder();
    ~LifeCycleRecorder() override;

    // The delegate calls alone, without the notifications.
    std::vector<std::string> calls() const;

    bool applicationDidFinishLaunchingWithOptions(platform::ui::UIApplication&, const Dict& options) override;
    void applicationDidBecomeActive(platform::ui::UIApplication&) override;
    void applicationWillResignActive(platform::ui::UIApplication&) override;
    void applicationDidEnterBackground(platform::ui::UIApplication&) override;
    void applicationWillEnterForeground(platform::ui::UIApplication&) override;
    void applicationWillTerminate(platform::ui::UIApplication&) override;
    void applicationDidReceiveMemoryWarning(platform::ui::UIApplication&) override;
    bool applicationHandleOpenURL(platform::ui::UIApplication&, const Url& url) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::ui::UIApplication&,
                                                                      const Bytes& token) override;
};

}  // namespace velora::testsupport
