/*
 * Lays out a row of buttons supplied by a delegate and keeps one of them selected.
 * initWithSegmentCount stores the delegate and then builds the row; afterwards the touch handlers
 * update the selection first and then report the button's position in buttons_. The delegate is
 * locked for each use, so the control goes on selecting buttons after the delegate has gone.
 */
#include "Classes/uikit/CustomSegmentedControl.h"

#include <algorithm>

#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr unsigned kFastUploadIndex = 1;

}  // namespace

std::shared_ptr<CustomSegmentedControl> CustomSegmentedControl::initWithSegmentCount(
    unsigned count, CGSize segmentSize, const UIImageRef& dividerImage, int tag,
    std::weak_ptr<CustomSegmentedControlDelegate> delegate) {
    auto control = std::make_shared<CustomSegmentedControl>();
    control->setTag(tag);
    control->delegate_ = std::move(delegate);
    // build asks the delegate for the buttons, so the delegate must be stored before this call. It
    // also needs the shared pointer made above, since weak_from_this is empty until one owns the
    // control.
    control->build(count, segmentSize, dividerImage);
    return control;
}

void CustomSegmentedControl::build(unsigned count, CGSize segmentSize, const UIImageRef& dividerImage) {
    const CGFloat divider = dividerImage ? dividerImage->size().width : 0;
    // count is unsigned, so count - 1 would wrap to a huge number for an empty row. Three segments
    // 100 wide with a divider of 2 give 300 + 2 × 2 = 304.
    const CGFloat gaps = count > 0 ? count - 1 : 0;
    setFrame({{0, 0}, {count * segmentSize.width + gaps * divider, segmentSize.height}});
    buttons_.clear();
    buttons_.reserve(count);
    auto delegate = delegate_.lock();
    CGFloat x = 0;
    for (unsigned i = 0; i < count; ++i) {
        auto button = delegate ? delegate->buttonFor(*this, i) : nullptr;
        if (button) {
            const auto self = weak_from_this();
            button->addTarget(self, [this](UIControl& sender) { touchDownAction(static_cast<UIButton&>(sender)); },
                              UIControlEventTouchDown);
            button->addTarget(
                self, [this](UIControl& sender) { touchUpInsideAction(static_cast<UIButton&>(sender)); },
                UIControlEventTouchUpInside);
            button->addTarget(
                self, [this](UIControl& sender) { otherTouchesAction(static_cast<UIButton&>(sender)); },
                UIControlEventTouchUpOutside | UIControlEventTouchDragOutside | UIControlEventTouchDragInside);
            buttons_.push_back(button);
            // Only the origin is set here; the button keeps the size the delegate gave it, even if
            // that differs from segmentSize.
            button->setFrame({{x, 0}, button->frame().size});
            addSubview(button);
        }
        // The position moves on even when the delegate gave no button, so that segment stays as an
        // empty gap.
        x += segmentSize.width;
        if (i + 1 < count) {
            auto dividerView = std::make_shared<UIImageView>(dividerImage);
            dividerView->setFrame({{x, 0}, dividerImage ? dividerImage->size() : CGSize{}});
            addSubview(dividerView);
        }
        x += divider;
    }
}

void CustomSegmentedControl::dimAllButtonsExcept(const UIButton& selected) {
    // Buttons are compared by address, so a button outside the list leaves the whole row
    // deselected.
    for (const auto& button : buttons_) {
        button->setSelected(button.get() == &selected);
        button->setHighlighted(false);
    }
}

unsigned CustomSegmentedControl::indexOf(const UIButton& button) const {
    const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                    [&](const auto& candidate) { return candidate.get() == &button; });
    // A button that is not in the list gives buttons_.size(), one past the last valid index.
    return static_cast<unsigned>(found - buttons_.begin());
}

void CustomSegmentedControl::touchDownAction(UIButton& button) {
    dimAllButtonsExcept(button);
    if (auto delegate = delegate_.lock()) delegate->touchDownAtSegmentIndex(indexOf(button));
}

void CustomSegmentedControl::touchUpInsideAction(UIButton& button) {
    dimAllButtonsExcept(button);
    if (auto delegate = delegate_.lock()) delegate->touchUpInsideSegmentIndex(indexOf(button));
}

// Dragging or letting go outside still leaves the button selected, and the delegate is not told.
void CustomSegmentedControl::otherTouchesAction(UIButton& button) { dimAllButtonsExcept(button); }

void CustomSegmentedControl::fastUploadBtn() {
    if (buttons_.size() > kFastUploadIndex) dimAllButtonsExcept(*buttons_[kFastUploadIndex]);
}

}  // namespace velora::app
