/*
 * Turns a change in how the device is held into a turn of the interface. setOrientation() stores
 * the new value, moves the status bar if the application supports the matching orientation, passes
 * the status bar's orientation to each window, and posts the notification last. That order lets
 * observers find the interface already turned.
 */
#include "platform/ui/UIDevice.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The interface orientation that shows upright in a device orientation; the
// landscape values cross over, as on the platform.
std::optional<UIInterfaceOrientation> interfaceOrientationFor(UIDeviceOrientation orientation) {
    switch (orientation) {
        case UIDeviceOrientation::Portrait: return UIInterfaceOrientation::Portrait;
        case UIDeviceOrientation::PortraitUpsideDown: return UIInterfaceOrientation::PortraitUpsideDown;
        // The names cross but the numbers agree: device LandscapeLeft and interface LandscapeRight
        // are both 3.
        case UIDeviceOrientation::LandscapeLeft: return UIInterfaceOrientation::LandscapeRight;
        case UIDeviceOrientation::LandscapeRight: return UIInterfaceOrientation::LandscapeLeft;
        // Lying flat or unknown matches no interface orientation, so the status bar stays as it
        // was.
        default: return std::nullopt;
    }
}

}  // namespace

UIDevice& UIDevice::currentDevice() {
    static auto* device = new UIDevice();  // lives until exit
    return *device;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    assertMainThread();
    if (orientation == orientation_) return;
    orientation_ = orientation;
    UIApplication& application = UIApplication::sharedApplication();
    if (auto interface = interfaceOrientationFor(orientation); interface && application.supportsOrientation(*interface)) {
        application.setStatusBarOrientation(*interface, true);
    }
    // The windows get the status bar's orientation, not the device's, so after an unsupported turn
    // they are given the one already in force.
    rotateRootControllers(application);
    if (isGeneratingDeviceOrientationNotifications()) {
        NotificationCenter::defaultCenter().post(kOrientationDidChangeNotification, this);
    }
}

void UIDevice::endGeneratingDeviceOrientationNotifications() {
    // Stopping at zero keeps a surplus end from cancelling a later begin.
    if (generating_ > 0) --generating_;
}

// The interface turns whether or not anyone hears of the device's turn.
void UIDevice::rotateRootControllers(UIApplication& application) {
    const auto orientation = application.statusBarOrientation();
    for (const auto& window : application.windows()) window->turnRootViewController(orientation);
}

}  // namespace velora::platform::ui
