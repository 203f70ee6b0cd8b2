#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A view that answers a touch by sending its actions to their targets.
// Targets are not owned: an action whose target is gone is skipped, and a
// target is kept alive while its action runs. Main thread only.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender)>;

    using UIView::UIView;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void addTarget(std::weak_ptr<void> target, Action action);
    // Calls every action whose target is still alive, in the order added.
    void sendActions();
    // A user's touch: sends the actions only when the control is enabled and
    // reachable by touch.
    void tap();

private:
    struct TargetAction {
        std::weak_ptr<void> target;
        Action action;
    };
    std::vector<TargetAction> targetActions_;
    bool enabled_ = true;
};

}  // namespace velora::platform::ui
