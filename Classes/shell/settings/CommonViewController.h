#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// A base screen with the patterned background "background" and one loading
// overlay that subclasses show while they wait. Main thread.
class CommonViewController : public UIViewController {
public:
    static constexpr const char* kBackgroundImage = "background";
    static constexpr const char* kLoadingText = "加载中...";

    explicit CommonViewController(std::optional<std::string> nibName = std::nullopt)
        : UIViewController(std::move(nibName)) {}

    void viewDidLoad() override;
    // Shows a new overlay in the middle of the view; an earlier one goes
    // first, so that none is left behind where nothing can hide it.
    void loadProgressHUD();
    // Removes the overlay; nothing without one.
    void setProgressHUDHide();
    // Upright portrait only; subclasses answer for themselves.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }

private:
    std::shared_ptr<ProgressHUD> progressHUD_;
};

}  // namespace velora::app
