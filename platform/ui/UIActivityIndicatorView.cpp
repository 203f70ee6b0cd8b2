/*
 * Keeps the spinner's size, visibility and animating flag in step: the style sets the size, and
 * starting, stopping or changing hidesWhenStopped_ sets whether it is hidden.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {
    setActivityIndicatorViewStyle(style);
    // A new spinner is stopped and hides when stopped, so it begins hidden.
    setHidden(true);
    setUserInteractionEnabled(false);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    const CGFloat side = style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    setBounds({{}, {side, side}});
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Takes effect at once only on a stopped spinner; a turning one stays visible, and
    // stopAnimating() applies the new setting.
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

}  // namespace velora::platform::ui
