#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIApplication;

enum class UIDeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,  // home button on the right
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// How the device is held. When the application supports the interface
// orientation a turn matches, the status bar and the windows' root
// controllers turn with it. While orientation notifications are generated
// (between as many begin as end calls, none at first, as on the platform)
// a turn then posts "UIDeviceOrientationDidChangeNotification" (sender: this
// object). Main thread only.
class UIDevice {
public:
    static constexpr const char* kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static UIDevice& currentDevice();

    UIDeviceOrientation orientation() const { return orientation_; }
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    // More end calls than begin calls change nothing.
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }
    // The platform's side: the device turned. Nothing for the same orientation.
    void setOrientation(UIDeviceOrientation orientation);
    // Back to landscape without a notification, generating none. For tests.
    void reset() {
        orientation_ = UIDeviceOrientation::LandscapeLeft;
        generating_ = 0;
    }

private:
    UIDevice() = default;

    static void rotateRootControllers(UIApplication& application);

    UIDeviceOrientation orientation_ = UIDeviceOrientation::LandscapeLeft;
    int generating_ = 0;
};

}  // namespace velora::platform::ui
