/*
 * Shows one of two pictures, asking for a redraw whenever a picture or the highlight flag is set.
 */
#include "platform/ui/UIImageView.h"

#include "platform/ui/ControlAppearance.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

// The size is read from the image before the body moves it into the field; a null image gives a
// zero frame.
UIImageView::UIImageView(UIImageRef image) : UIImageView(CGRect{{}, image ? image->size() : CGSize{}}) {
    image_ = std::move(image);
}

void UIImageView::setImage(UIImageRef image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(UIImageRef image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// Measures the normal image even while the highlighted one is shown, so highlighting does not
// change the fitting size.
CGSize UIImageView::sizeThatFits(CGSize /*size*/) const { return image_ ? image_->size() : CGSize{}; }

void UIImageView::drawRect(CGRect /*rect*/) {
    if (const UIImageRef& image = currentImage()) {
        image->drawInRect(ControlAppearance::imageRect(contentMode(), image->size(), bounds()));
    }
}

}  // namespace velora::platform::ui
