#pragma once

#include "Classes/Namespace.h"
#include "platform/ui/UIApplicationDelegate.h"

namespace velora::app {

// The application's delegate. So far it keeps the local play list across
// runs: read at launch, saved whenever the application resigns active.
class QuindleforIpadAppDelegate : public platform::ui::UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(platform::ui::UIApplication& application,
                                                  const Dict& launchOptions) override;
    void applicationWillResignActive(platform::ui::UIApplication& application) override;
};

}  // namespace velora::app
