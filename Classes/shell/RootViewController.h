#pragma once

#include <memory>

#include "Classes/Namespace.h"
#include "platform/ui/UIViewController.h"

namespace velora::app {

// The master list: the left column of the split view, whose rows open the
// application's screens, with the account header across the top and the
// transfer badge. One for the process. Main thread.
class RootViewController : public UIViewController {
public:
    // A new master list, which becomes the shared one.
    static std::shared_ptr<RootViewController> make();
    // The shared master list; made here when there is none yet.
    static std::shared_ptr<RootViewController> shareRootViewController();

protected:
    RootViewController();
};

}  // namespace velora::app
