#pragma once

#include <functional>
#include <memory>

#include "Classes/Namespace.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// What the settings sheet asks of the shell above it: the application
// installs the hooks (ApplicationHooks). While a hook is unset its call does
// nothing. Main thread.
class SettingsHooks {
public:
    struct Hooks {
        // A new first-run guide, to show again over the sheet.
        std::function<std::shared_ptr<UIViewController>()> makeGuide;
        // The sign-out paused the transfers: the master list's transfer
        // count shows none.
        std::function<void()> clearTransferCount;
    };

    SettingsHooks() = delete;

    static void install(Hooks hooks);

    // Null while no guide hook is installed.
    static std::shared_ptr<UIViewController> makeGuide();
    static void clearTransferCount();
};

}  // namespace velora::app
