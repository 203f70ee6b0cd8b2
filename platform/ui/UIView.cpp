#include "platform/ui/UIView.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIView::UIView(CGRect frame) : frame_(frame) {}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (view->isSelfOrAncestorOf(*this)) {
        throw Exception(NSInvalidArgumentException, "Can't add a view or its ancestor as its subview");
    }
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = weak_from_this();
}

void UIView::removeFromSuperview() {
    std::shared_ptr<UIView> parent = superview_.lock();
    if (!parent) return;
    // The superview may hold the only reference to this view.
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    std::erase(parent->subviews_, keepAlive);
    superview_.reset();
}

bool UIView::isReachableByTouch() const {
    for (const UIView* view = this; view; view = view->superview_.lock().get()) {
        if (view->hidden_ || !view->userInteractionEnabled_) return false;
    }
    return true;
}

bool UIView::isSelfOrAncestorOf(const UIView& view) const {
    for (const UIView* current = &view; current; current = current->superview_.lock().get()) {
        if (current == this) return true;
    }
    return false;
}

}  // namespace velora::platform::ui
