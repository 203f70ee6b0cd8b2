/*
 * Builds navigation bar buttons from a normal and a pressed background picture. buttonWithText
 * stretches both pictures and, for a segment of a joined group, has image cut them so that only
 * the group's outer ends stay rounded. It then sets title or icon, and barButtonItemWithText wraps
 * a whole button for use in a bar.
 */
#include "Classes/uikit/NavButtonFactory.h"

#include "platform/ui/UIFont.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UILabel.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kNormalPicture = "nav-button";
constexpr const char* kPressedPicture = "nav-button-press";

UIImageRef stretched(const char* name) {
    auto picture = UIImage::imageNamed(name);
    // The left cap keeps the rounded ends undistorted while the middle stretches; a top cap of 0
    // means no vertical stretching.
    return picture ? picture->stretchableImageWithLeftCapWidth(NavButtonFactory::kCapWidth, 0) : picture;
}

}  // namespace

// Cuts ends off by drawing the picture wider than the canvas. With capWidth 5 and buttonWidth 50,
// a left end is drawn from 0 to 55 and loses its right cap, a middle from -5 to 55 and loses both,
// and a right end from -5 to 50 and loses its left one.
UIImageRef NavButtonFactory::image(const UIImageRef& image, int cap, CGFloat capWidth, CGFloat buttonWidth) {
    const CGFloat height = image ? image->size().height : 0;
    UIGraphicsBeginImageContext(CGSize{buttonWidth, height});
    if (image) {
        switch (cap) {
            case kLeftEnd: image->drawInRect(CGRect{{0, 0}, {buttonWidth + capWidth, height}}); break;
            case kMiddle: image->drawInRect(CGRect{{-capWidth, 0}, {buttonWidth + 2 * capWidth, height}}); break;
            case kRightEnd: image->drawInRect(CGRect{{-capWidth, 0}, {buttonWidth + capWidth, height}}); break;
            // Any other cap value draws nothing and yields a blank picture of the same size.
            default: break;
        }
    }
    // The result must be fetched before the context is ended, because ending it discards the
    // drawing.
    UIImageRef drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return drawn;
}

std::shared_ptr<UIButton> NavButtonFactory::buttonWithText(const std::optional<std::string>& text,
                                                           const UIImageRef& image, int kind) {
    UIImageRef normal = stretched(kNormalPicture);
    UIImageRef pressed = stretched(kPressedPicture);
    CGFloat width = kWholeWidth;
    // A whole button keeps the stretchable pictures as they are; a segment gets pictures already
    // drawn at its fixed width.
    if (kind != kWhole) {
        width = kSegmentWidth;
        // The class name is needed because the parameter `image` hides the method of that name.
        normal = NavButtonFactory::image(normal, kind, kCapWidth, width);
        pressed = NavButtonFactory::image(pressed, kind, kCapWidth, width);
    }
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setBackgroundImage(normal, UIControlStateNormal);
    button->setBackgroundImage(pressed, UIControlStateHighlighted);
    button->setBackgroundImage(pressed, UIControlStateSelected);
    // The height comes from the background picture, so without that picture the button has a
    // height of 0.
    button->setFrame(CGRect{{0, 0}, {width, normal ? normal->size().height : 0}});
    auto label = button->titleLabel();
    label->setFont(UIFont::boldSystemFontOfSize(UIFont::smallSystemFontSize()));
    label->setShadowOffset(CGSize{0, -1});
    button->setTitleColor(UIColor::whiteColor());
    // An icon takes the place of the title: when both are given, the text is not used.
    if (image) {
        button->setImage(image);
    } else {
        button->setTitle(text);
    }
    label->setShadowColor(UIColor::darkGrayColor());
    return button;
}

std::shared_ptr<UIBarButtonItem> NavButtonFactory::barButtonItemWithText(const std::optional<std::string>& text,
                                                                         const UIImageRef& image) {
    return std::make_shared<UIBarButtonItem>(buttonWithText(text, image, kWhole));
}

}  // namespace velora::app
