#pragma once

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Shows a picture (the highlighted one while highlighted) by its content
// mode. Takes no touches unless enabled for them, as on the platform. Main
// thread only.
class UIImageView : public UIView {
public:
    explicit UIImageView(CGRect frame = {});
    // Sized to the image, at the origin.
    explicit UIImageView(UIImageRef image);

    const UIImageRef& image() const { return image_; }
    void setImage(UIImageRef image);
    const UIImageRef& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(UIImageRef image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The picture shown now.
    const UIImageRef& currentImage() const { return highlighted_ && highlightedImage_ ? highlightedImage_ : image_; }

    // The image's size; zero without one.
    CGSize sizeThatFits(CGSize size) const override;
    // The current picture placed by the content mode (stretchable pictures
    // in nine slices).
    void drawRect(CGRect rect) override;

private:
    UIImageRef image_;
    UIImageRef highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace velora::platform::ui
