#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UISplitViewController;
class UIPopoverController;

// What a split view tells its delegate when the master column hides (the
// interface turned to portrait) and shows again (back to landscape); both
// optional.
class UISplitViewControllerDelegate {
public:
    virtual ~UISplitViewControllerDelegate() = default;

    virtual void splitViewControllerWillHideViewController(UISplitViewController& /*split*/,
                                                           UIViewController& /*master*/,
                                                           const UIBarButtonItemRef& /*barButtonItem*/,
                                                           const std::shared_ptr<UIPopoverController>& /*popover*/) {}
    virtual void splitViewControllerWillShowViewController(UISplitViewController& /*split*/,
                                                           UIViewController& /*master*/,
                                                           const UIBarButtonItemRef& /*barButtonItem*/) {}
};

// Two screens side by side: the master in a column on the left
// (masterColumnWidth), a 1-point divider, and the detail filling the rest.
// In portrait the master column hides: the delegate gets a bar button item
// that shows the master in a popover, and gives it up again when the
// interface turns back to landscape. Replacing the detail (or the master)
// makes the old one disappear and the new one appear while the split view
// is shown.
//
// The split view owns its two screens; the delegate is not owned. Main
// thread only; controllers live in std::shared_ptr.
class UISplitViewController : public UIViewController {
public:
    static constexpr CGFloat kDefaultMasterColumnWidth = 320;
    static constexpr CGFloat kDividerWidth = 1;

    UISplitViewController() = default;

    // Master then detail; empty until set.
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return childViewControllers(); }
    // Takes the first two; raises NSInvalidArgumentException for fewer.
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers);
    CGFloat masterColumnWidth() const { return masterColumnWidth_; }
    void setMasterColumnWidth(CGFloat width);
    bool isMasterHidden() const { return masterHidden_; }

    std::shared_ptr<UISplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UISplitViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void loadView() override;
    // The split view turns when both its screens do.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) override;

private:
    CGFloat masterColumnWidth_ = kDefaultMasterColumnWidth;
    bool masterHidden_ = false;
    std::weak_ptr<UISplitViewControllerDelegate> delegate_;
    UIBarButtonItemRef masterButtonItem_;
    std::shared_ptr<UIPopoverController> masterPopover_;

    void layoutColumns();
    void hideMaster();
    void showMaster();
};

}  // namespace velora::platform::ui
