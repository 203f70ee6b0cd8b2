#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// An empty detail page: the master list's placeholder on the right-hand
// side of the split view, to which it adds its own content. Main thread.
class BlankViewController : public UIViewController {
public:
    static constexpr const char* kNibName = "PhotoView";

    explicit BlankViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) override { return true; }
};

}  // namespace velora::app
