/*
 * Records an application's life cycle twice over in one list: the delegate calls made on this
 * object, and the notifications posted for the same changes, marked "posted ". Sharing the list
 * keeps their order relative to each other, which a test can check; calls() gives the delegate
 * calls alone. Device tokens go to a list of their own.
 */
#include "support/ui/LifeCycleRecorder.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"

namespace velora::testsupport {

using platform::ui::UIApplication;

LifeCycleRecorder::LifeCycleRecorder() {
    for (const char* name : {UIApplication::kDidFinishLaunchingNotification, UIApplication::kDidBecomeActiveNotification,
                             UIApplication::kWillResignActiveNotification, UIApplication::kDidEnterBackgroundNotification,
                             UIApplication::kWillEnterForegroundNotification, UIApplication::kWillTerminateNotification,
                             UIApplication::kDidReceiveMemoryWarningNotification}) {
        // Registered with `this` as the observer, so the destructor's single removeObserver() call
        // drops all seven; their blocks capture `this` and must not outlive it.
        NotificationCenter::defaultCenter().addObserver(
            this, name, &UIApplication::sharedApplication(),
            [this, name](const Notification&) { events.push_back(std::string("posted ") + name); });
    }
}

LifeCycleRecorder::~LifeCycleRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }

std::vector<std::string> LifeCycleRecorder::calls() const {
    std::vector<std::string> calls;
    for (const auto& event : events) {
        // The prefix alone tells the two kinds apart: "didBecomeActive" stays and "posted " with a
        // notification's name is left out. An event recorded by a delegate method must therefore
        // not begin with it.
        if (!event.starts_with("posted ")) calls.push_back(event);
    }
    return calls;
}

bool LifeCycleRecorder::applicationDidFinishLaunchingWithOptions(UIApplication&, const Dict& options) {
    events.push_back("didFinishLaunching " + options.get(UIApplication::kLaunchOptionsURLKey).stringValue());
    // Posted to the main loop rather than called, so that it runs after this method has returned
    // its answer.
    if (afterLaunch) RunLoop::main().post(afterLaunch);
    // The test chooses the answer through this field; the event is recorded either way.
    return acceptLaunch;
}

void LifeCycleRecorder::applicationDidBecomeActive(UIApplication&) { events.push_back("didBecomeActive"); }
void LifeCycleRecorder::applicationWillResignActive(UIApplication&) { events.push_back("willResignActive"); }
void LifeCycleRecorder::applicationDidEnterBackground(UIApplication&) { events.push_back("didEnterBackground"); }
void LifeCycleRecorder::applicationWillEnterForeground(UIApplication&) { events.push_back("willEnterForeground"); }
void LifeCycleRecorder::applicationWillTerminate(UIApplication&) { events.push_back("willTerminate"); }
void LifeCycleRecorder::applicationDidReceiveMemoryWarning(UIApplication&) { events.push_back("memoryWarning"); }

bool LifeCycleRecorder::applicationHandleOpenURL(UIApplication&, const Url& url) {
    events.push_back("handleOpenURL " + url.absoluteString());
    return true;
}

void LifeCycleRecorder::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const Bytes& token) {
    // Not added to `events`, so a registration does not show in calls().
    tokens.push_back(token);
}

}  // namespace velora::testsupport
