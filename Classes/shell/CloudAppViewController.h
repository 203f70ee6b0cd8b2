#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/controls/UIControl.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The apps page of the master list's "云应用" row: four buttons of the nib
// kNibName, tagged kFirstAppTag to kLastAppTag, each opening one of the
// maker's offers outside the application (addresses in SignInSettings).
// A detail page that keeps no popover button. Main thread.
class CloudAppViewController : public UIViewController, public SubstitutableDetailViewController {
public:
    static constexpr const char* kNibName = "CloudAppViewController";
    static constexpr int kFirstAppTag = 101;
    static constexpr int kLastAppTag = 104;

    explicit CloudAppViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

    // Opens the address of the sender's tag; other tags do nothing.
    void openCloudApp(const UIControl& sender);
    // The address of an app button's tag, or nothing for another tag.
    static std::optional<std::string> addressForTag(int tag);

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation /*orientation*/) override { return true; }
    void declareNibConnections(NibConnections& connections) override;
};

}  // namespace velora::app
