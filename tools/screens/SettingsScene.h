#pragma once

#include <functional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/Namespace.h"
#include "tools/screens/SceneClock.h"

namespace velora::screens {

// The settings sheet ("settings.png"): presented by `host` as the master
// list presents it, over `window`, for the loopback's signed-in account with
// 3 GB of 4 GB used and the all-photos backup on; the session's space and
// the switch's key are put back afterwards. The sheet settles on the
// scene's standing clock and the used-space bar shows its share at once, so
// the picture is the same on every run. Main thread only.
class SettingsScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    SettingsScene(UIWindow& window, UIViewController& host, SceneClock& clock)
        : window_(window), host_(host), clock_(clock) {}

    // Writes the picture and takes the sheet away again.
    bool writeSettings(const Writer& write);

private:
    UIWindow& window_;
    UIViewController& host_;
    SceneClock& clock_;

    void settle();
};

}  // namespace velora::screens
