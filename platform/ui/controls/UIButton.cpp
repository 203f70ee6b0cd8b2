/*
 * Keeps titles, colours and pictures in maps keyed by control state and shows the ones that fit
 * the state of the moment. Setters and state changes lead to refreshContent, which copies the
 * current title, colour and image into the two subviews and asks for layout and drawing. Layout
 * then measures what was copied and places image and title as one row. The background is not a
 * subview: drawRect paints it, so it lies behind both and has no part in the sizes.
 */
#include "platform/ui/controls/UIButton.h"

#include "platform/ui/CellAppearance.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kRoundedRectRadius = 9;
constexpr CGFloat kDisabledImageAlpha = 0.5;
constexpr CGFloat kHighlightDarkening = 0.3;
constexpr CGFloat kGlowRadius = 20;

// The offset of a length within a room by the alignment.
CGFloat aligned(CGFloat room, CGFloat length, bool leading, bool trailing) {
    if (leading) return 0;
    if (trailing) return room - length;
    // Content longer than its room overhangs equally on both sides: room 50 and length 80 give
    // -15.
    return (room - length) / 2;
}

// The base views read one as its current title.
[[maybe_unused]] const bool kButtonReadAsText = [] {
    ViewText::addReaderOf<UIButton>([](const UIButton& button) { return button.currentTitle(); });
    return true;
}();

}  // namespace

UIButton::UIButton(CGRect frame) : UIControl(frame) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = std::make_shared<UIButton>();
    button->buttonType_ = type;
    // This type is filled with white while not pressed, where the default white title could not be
    // seen; pressed, it has a tinted fill and the title turns white.
    if (type == UIButtonType::RoundedRect) {
        button->setTitleColor(UIColor::colorWithRed(0.22, 0.33, 0.53, 1));
        button->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    }
    return button;
}

// Tries the exact combination first, then Selected if the state holds both highlighted and
// selected, then Normal. Other combinations go straight to Normal: disabled and selected together
// does not find a value set for Selected alone. Returns nullopt when Normal has no value either.
template <class T>
std::optional<T> UIButton::forState(const PerState<T>& values, UIControlState state) const {
    if (auto found = values.find(state); found != values.end()) return found->second;
    const UIControlState highlightedSelected = UIControlStateHighlighted | UIControlStateSelected;
    if ((state & highlightedSelected) == highlightedSelected) {
        if (auto found = values.find(UIControlStateSelected); found != values.end()) return found->second;
    }
    if (auto found = values.find(UIControlStateNormal); found != values.end()) return found->second;
    return std::nullopt;
}

// No title removes the state's entry, so the fallback applies again. Empty text is an entry of its
// own and hides the normal title in that state.
void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    if (title) {
        titles_[state] = std::move(*title);
        // Called for its side effect of making the label. The title is stored first, so the
        // refresh done on creation already finds it.
        titleLabel();
    } else {
        titles_.erase(state);
    }
    refreshContent();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const { return forState(titles_, state); }

std::string UIButton::currentTitle() const { return titleForState(state()).value_or(""); }

void UIButton::setTitleColor(std::optional<UIColor> color, UIControlState state) {
    if (color) {
        // Unlike operator[], this does not need a default-constructed colour.
        titleColors_.insert_or_assign(state, *color);
    } else {
        titleColors_.erase(state);
    }
    refreshContent();
}

std::optional<UIColor> UIButton::titleColorForState(UIControlState state) const {
    return forState(titleColors_, state);
}

UIColor UIButton::currentTitleColor() const { return titleColorForState(state()).value_or(UIColor::whiteColor()); }

// A null image is never stored but removes the entry, so null from the getters means that no image
// applies.
void UIButton::setImage(UIImageRef image, UIControlState state) {
    if (image) {
        images_[state] = std::move(image);
        imageView();
    } else {
        images_.erase(state);
    }
    refreshContent();
}

UIImageRef UIButton::imageForState(UIControlState state) const { return forState(images_, state).value_or(nullptr); }

UIImageRef UIButton::currentImage() const { return imageForState(state()); }

void UIButton::setBackgroundImage(UIImageRef image, UIControlState state) {
    if (image) {
        backgroundImages_[state] = std::move(image);
    } else {
        backgroundImages_.erase(state);
    }
    // Display alone is enough, as the background moves neither the title nor the image.
    setNeedsDisplay();
}

UIImageRef UIButton::backgroundImageForState(UIControlState state) const {
    return forState(backgroundImages_, state).value_or(nullptr);
}

UIImageRef UIButton::currentBackgroundImage() const { return backgroundImageForState(state()); }

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setBackgroundColor(UIColor::clearColor());
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
        titleLabel_->setTextAlignment(UITextAlignment::Center);
        addSubview(titleLabel_);
        // A label made late, after colours or states were set, catches up here. The refresh reads
        // the field and not this method, so it does not come back in.
        refreshContent();
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        // At index 0 the image lies beneath the title, whichever of the two was made first.
        insertSubviewAtIndex(imageView_, 0);
        refreshContent();
    }
    return imageView_;
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

// The control calls this after changing its flag, so the refresh already looks values up under the
// new state.
void UIButton::stateDidChange() { refreshContent(); }

void UIButton::refreshContent() {
    if (titleLabel_) {
        titleLabel_->setText(currentTitle());
        titleLabel_->setTextColor(currentTitleColor());
        titleLabel_->setEnabled(isEnabled());
    }
    if (imageView_) {
        imageView_->setImage(currentImage());
        // Fades only a borrowed picture: one set for Disabled itself is shown at full strength.
        const bool dimmed = !isEnabled() && adjustsImageWhenDisabled_ && !images_.count(UIControlStateDisabled);
        imageView_->setAlpha(dimmed ? kDisabledImageAlpha : 1);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

CGSize UIButton::titleSize() const {
    // Measures the label's text, not the title map, so the label must have been refreshed before
    // the size is right. Without a label the title takes no room.
    return titleLabel_ ? UIStringDrawing::sizeWithFont(titleLabel_->text(), titleLabel_->font()) : CGSize{};
}

CGSize UIButton::imageSize() const {
    UIImageRef image = currentImage();
    return image ? image->size() : CGSize{};
}

// Ignores the offered size. A 60 by 18 title and a 20 by 20 image with content insets of 5 all
// round give 90 by 30. The separate title and image insets are not counted.
CGSize UIButton::sizeThatFits(CGSize /*size*/) const {
    const CGSize title = titleSize(), image = imageSize();
    return {title.width + image.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            std::max(title.height, image.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

void UIButton::layoutSubviews() {
    const CGRect content = UIEdgeInsetsInsetRect(bounds(), contentEdgeInsets_);
    const CGSize title = titleSize(), image = imageSize();
    const auto horizontal = contentHorizontalAlignment();
    const auto vertical = contentVerticalAlignment();
    // Image and title are aligned as one run: in a content width of 200, an image of 20 and a
    // title of 60 leave 120, so the image starts at 60 and the title at 80. Alignments other than
    // left and right are centred.
    const CGFloat x = content.origin.x + aligned(content.size.width, image.width + title.width,
                                                 horizontal == UIControlContentHorizontalAlignment::Left,
                                                 horizontal == UIControlContentHorizontalAlignment::Right);
    // Each part is placed by its own height, so a centred title and image share a middle line even
    // when their heights differ.
    auto top = [&](CGFloat height) {
        return content.origin.y + aligned(content.size.height, height,
                                          vertical == UIControlContentVerticalAlignment::Top,
                                          vertical == UIControlContentVerticalAlignment::Bottom);
    };
    // The image's own insets apply after the row is placed, so they do not move the title. Left 10
    // with right -10 shifts the image by 10 and keeps its width.
    if (imageView_) imageView_->setFrame(UIEdgeInsetsInsetRect({{x, top(image.height)}, image}, imageEdgeInsets_));
    if (titleLabel_) {
        titleLabel_->setFrame(
            UIEdgeInsetsInsetRect({{x + image.width, top(title.height)}, title}, titleEdgeInsets_));
    }
}

void UIButton::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    // A background image takes the place of the type's own shape, even for a rounded rectangle
    // button.
    if (UIImageRef background = currentBackgroundImage()) {
        const bool dimmed = !isEnabled() && adjustsImageWhenDisabled_ && !backgroundImages_.count(UIControlStateDisabled);
        background->drawInRect(bounds, dimmed ? kDisabledImageAlpha : 1);
        if (isHighlighted() && adjustsImageWhenHighlighted_ && !backgroundImages_.count(UIControlStateHighlighted)) {
            // Darkens the picture's own pixels only, not the transparent corners.
            context->saveGState();
            // Atop keeps the alpha of what is already drawn. Black at 0.3 leaves 70 percent of
            // each opaque colour, so 200 becomes 140.
            cairo_set_operator(context->cairo(), CAIRO_OPERATOR_ATOP);
            context->setFillColor(Color::white(0, kHighlightDarkening));
            context->fillRect(bounds);
            context->restoreGState();
        }
    } else if (buttonType_ == UIButtonType::RoundedRect) {
        const bool pressed = isHighlighted() || isSelected();
        if (pressed) {
            ControlAppearance::fillRoundedRectGradient(*context, bounds, kRoundedRectRadius,
                                                       ControlAppearance::lightTint(), ControlAppearance::tint());
        } else {
            ControlAppearance::fillRoundedRect(*context, bounds, kRoundedRectRadius, Color::white(1));
        }
        // Stroked after the fill, which would otherwise cover the inner half of the line.
        ControlAppearance::strokeRoundedRect(*context, bounds, kRoundedRectRadius,
                                             isEnabled() ? ControlAppearance::edge() : Color::white(0.8));
    } else if (buttonType_ == UIButtonType::DetailDisclosure) {
        CellAppearance::drawDetailDisclosureButton(*context, bounds, isHighlighted());
    }
    // Separate from the branches above, so the glow goes over any background. It is centred on the
    // bounds, wherever the touch is, and stays beneath the title and image subviews.
    if (isHighlighted() && showsTouchWhenHighlighted_) {
        const CGPoint center{CGRectGetMidX(bounds), CGRectGetMidY(bounds)};
        context->saveGState();
        context->drawRadialGradient(Gradient({Color::white(1, 0.8), Color::white(1, 0)}), center, 0, center,
                                    kGlowRadius, 0);
        context->restoreGState();
    }
}

}  // namespace velora::platform::ui
