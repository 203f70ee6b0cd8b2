#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

enum class UIDeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,  // home button on the right
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// How the device is held. A turn posts
// "UIDeviceOrientationDidChangeNotification" (sender: this object); when the
// application supports the matching interface orientation, the status bar has
// already turned with it by then. Main thread only.
class UIDevice {
public:
    static constexpr const char* kOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static UIDevice& currentDevice();

    UIDeviceOrientation orientation() const { return orientation_; }
    // The platform's side: the device turned. Nothing for the same orientation.
    void setOrientation(UIDeviceOrientation orientation);
    // Back to landscape without a notification. For tests.
    void reset() { orientation_ = UIDeviceOrientation::LandscapeLeft; }

private:
    UIDevice() = default;

    UIDeviceOrientation orientation_ = UIDeviceOrientation::LandscapeLeft;
};

}  // namespace velora::platform::ui
