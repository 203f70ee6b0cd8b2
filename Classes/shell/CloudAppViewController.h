#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/shell/StandInViewController.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"

namespace velora::app {

// The apps page of the master list's "云应用" row, until its buttons come:
// a detail page that keeps no popover button.
class CloudAppViewController : public StandInViewController, public SubstitutableDetailViewController {
public:
    static constexpr const char* kNibName = "CloudAppViewController";

    explicit CloudAppViewController(std::optional<std::string> nibName);

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) override { return true; }
};

}  // namespace velora::app
