#include "platform/ui/UIControl.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void UIControl::addTarget(std::weak_ptr<void> target, Action action) {
    targetActions_.push_back({std::move(target), std::move(action)});
}

void UIControl::sendActions() {
    // An action may add targets; those answer the next touch.
    const std::vector<TargetAction> current = targetActions_;
    for (const TargetAction& entry : current) {
        if (std::shared_ptr<void> target = entry.target.lock()) entry.action(*this);
    }
}

void UIControl::tap() {
    if (enabled_ && isReachableByTouch()) sendActions();
}

}  // namespace velora::platform::ui
