#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// A second detail page of the home screen's shape with only its toolbar,
// which keeps the master list's popover button. Main thread.
class VideoViewController : public UIViewController, public SubstitutableDetailViewController {
public:
    explicit VideoViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

    void declareNibConnections(NibConnections& connections) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;
    void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;

    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    void setToolbar(std::shared_ptr<UIToolbar> toolbar) { toolbar_ = std::move(toolbar); }

private:
    std::shared_ptr<UIToolbar> toolbar_;
};

}  // namespace velora::app
