/*
 * Keeps shown alerts in one static list that stands for the screen: showing appends an alert,
 * dismissing erases it, and a press calls the delegate before erasing. The list holds shared
 * pointers, so a shown alert outlives its caller's reference, while the delegate is held weakly
 * and skipped once it is gone. The static mutex guards the list alone.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

std::mutex AlertView::mutex_;
std::vector<std::shared_ptr<AlertView>> AlertView::visible_;

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    std::shared_ptr<AlertView> alert(new AlertView);
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = std::move(delegate);
    alert->hasCancelButton_ = cancelButtonTitle.has_value();
    // The cancel title goes in first so that its index is the 0 cancelButtonIndex() reports; with
    // one, the first other button is 1, without one it is 0.
    if (cancelButtonTitle) alert->buttonTitles_.push_back(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles) alert->buttonTitles_.push_back(std::move(other));
    return alert;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<std::size_t>(index)];
}

void AlertView::show() {
    std::lock_guard lock(mutex_);
    // Showing an alert twice keeps its first place in the order.
    if (std::find(visible_.begin(), visible_.end(), shared_from_this()) == visible_.end()) {
        visible_.push_back(shared_from_this());
    }
}

bool AlertView::isVisible() const {
    std::lock_guard lock(mutex_);
    return std::any_of(visible_.begin(), visible_.end(), [this](const auto& alert) { return alert.get() == this; });
}

void AlertView::pressButtonAtIndex(int index) {
    // The list may hold the last reference, and the delegate may clear it, so this one keeps the
    // alert alive to the end of the call.
    auto keepAlive = shared_from_this();
    // The mutex is not held here, so the delegate may itself show or dismiss alerts; std::mutex
    // cannot be locked again by its owner.
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int /*index*/, bool /*animated*/) {
    std::lock_guard lock(mutex_);
    std::erase_if(visible_, [this](const auto& alert) { return alert.get() == this; });
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::lock_guard lock(mutex_);
    return visible_;
}

void AlertView::dismissAll() {
    std::lock_guard lock(mutex_);
    visible_.clear();
}
