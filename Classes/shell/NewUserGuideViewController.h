#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/shell/StandInViewController.h"
#include "platform/ui/UIButton.h"

namespace velora::app {

// The first-run guide, until its pages come: loading it ends the first run,
// and a tap anywhere closes it.
class NewUserGuideViewController : public StandInViewController {
public:
    static constexpr const char* kNibName = "NewUserGuideViewController";
    static constexpr const char* kFirstRunKey = "isFirstNewUserForVelora";

    explicit NewUserGuideViewController(std::optional<std::string> nibName);

    void viewDidLoad() override;

    // The page-wide button that closes the guide.
    const std::shared_ptr<UIButton>& closeButton() const { return closeButton_; }

private:
    std::shared_ptr<UIButton> closeButton_;
};

}  // namespace velora::app
