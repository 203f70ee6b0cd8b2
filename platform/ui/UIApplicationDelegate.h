#pragma once

#include <memory>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIApplication;
class UIWindow;

// What the application tells its delegate of its life, on the main thread.
// Every operation is optional: the defaults do nothing, launch succeeds and
// an opened URL is not handled.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // The launch options may hold UIApplication::kLaunchOptionsURLKey.
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const Dict& /*launchOptions*/) {
        return true;
    }
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    // The application was asked to open a URL of its own scheme.
    virtual bool applicationHandleOpenURL(UIApplication&, const Url& /*url*/) { return false; }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                              const Bytes& /*deviceToken*/) {}

    // The delegate's window, when it keeps one.
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};

}  // namespace velora::platform::ui
