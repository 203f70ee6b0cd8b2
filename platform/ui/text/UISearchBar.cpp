/*
 * Combines a text field and a Cancel button into one bar and reports their events as the bar's
 * own. The field and the button talk to an inner FieldDelegate, which looks up the bar's delegate
 * at each event and passes the bar along in place of the field. Without a delegate, questions
 * about editing are answered with yes and the reports are dropped. Layout shares the width between
 * the field and the button, and drawing paints the background behind them.
 */
#include "platform/ui/text/UISearchBar.h"

#include "platform/ui/ControlAppearance.h"
#include "platform/ui/PlatformTitles.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Passes the search field's editing on to the bar's delegate.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
public:
    explicit FieldDelegate(UISearchBar& bar) : bar_(bar) {}

    bool textFieldShouldBeginEditing(UITextField&) override {
        auto delegate = bar_.delegate();
        return !delegate || delegate->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(UITextField&) override {
        // Cancel is enabled as editing begins and disabled as it ends, before the delegate hears
        // of it and whether or not there is one.
        bar_.cancelButton_->setEnabled(true);
        if (auto delegate = bar_.delegate()) delegate->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(UITextField&) override {
        auto delegate = bar_.delegate();
        return !delegate || delegate->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(UITextField&) override {
        bar_.cancelButton_->setEnabled(false);
        if (auto delegate = bar_.delegate()) delegate->searchBarTextDidEndEditing(bar_);
    }
    // The range goes on exactly as the field gave it, and a false answer from the delegate goes
    // back to the field as its own.
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& text) override {
        auto delegate = bar_.delegate();
        return !delegate || delegate->searchBarShouldChangeTextInRange(bar_, range, text);
    }
    bool textFieldShouldReturn(UITextField&) override {
        if (auto delegate = bar_.delegate()) delegate->searchBarSearchButtonClicked(bar_);
        // The field gets false with or without a delegate; what the search does, and whether
        // editing ends, is left to the delegate.
        return false;
    }
    void textChanged() {
        if (auto delegate = bar_.delegate()) delegate->searchBarTextDidChange(bar_, bar_.text());
    }
    void cancelTapped() {
        if (auto delegate = bar_.delegate()) delegate->searchBarCancelButtonClicked(bar_);
    }

private:
    UISearchBar& bar_;  // owns this object
};

// The height of the given frame is ignored in favour of `kHeight`. FieldDelegate only stores the
// reference to the bar, so it can be created while the bar is still under construction.
UISearchBar::UISearchBar(CGRect frame)
    : UIView({frame.origin, {frame.size.width, kHeight}}),
      field_(std::make_shared<UITextField>()),
      cancelButton_(UIButton::buttonWithType(UIButtonType::RoundedRect)),
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
    field_->setBorderStyle(UITextBorderStyle::RoundedRect);
    field_->setReturnKeyType(UIReturnKeyType::Search);
    field_->setDelegate(fieldDelegate_);
    // The handler captures a bare pointer; `fieldDelegate_`, also passed as the target, is the
    // owner the bar holds.
    field_->addTarget(fieldDelegate_, [delegate = fieldDelegate_.get()](UIControl&) { delegate->textChanged(); },
                      UIControlEventEditingChanged);
    cancelButton_->setTitle(platformTitle(PlatformTitle::Cancel));
    cancelButton_->setHidden(true);
    cancelButton_->addTarget(fieldDelegate_,
                             [delegate = fieldDelegate_.get()](UIControl&) { delegate->cancelTapped(); });
    addSubview(field_);
    addSubview(cancelButton_);
    // Called directly so that the field and the button have frames from the start, without waiting
    // for a layout pass.
    layoutSubviews();
}

UISearchBar::~UISearchBar() = default;

void UISearchBar::setShowsCancelButton(bool shows, bool /*animated*/) {
    cancelButton_->setHidden(!shows);
    // The field's width depends on whether the button shows. The change is not animated, whatever
    // the caller asks.
    setNeedsLayout();
}

void UISearchBar::layoutSubviews() {
    constexpr CGFloat kMargin = 7, kCancelWidth = 60;
    const CGSize size = bounds().size;
    const CGFloat cancel = showsCancelButton() ? kCancelWidth + kMargin : 0;
    // In a bar 320 wide the field gets 306, or 320 - 14 - 67 = 239 beside the button: it then ends
    // at 246 and the button starts at 253, one margin on. The lower limit of 0 keeps a very narrow
    // bar from giving a negative width.
    field_->setFrame({{kMargin, kMargin}, {std::max<CGFloat>(size.width - 2 * kMargin - cancel, 0), size.height - 2 * kMargin}});
    cancelButton_->setFrame({{size.width - kMargin - kCancelWidth, kMargin}, {kCancelWidth, size.height - 2 * kMargin}});
}

void UISearchBar::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    ControlAppearance::fillRoundedRectGradient(*context, bounds, 0, Color::rgb(0.8, 0.84, 0.88),
                                               Color::rgb(0.64, 0.69, 0.75));
    // Drawn after the gradient, so that the dark line lies over its last point: with bounds from 0
    // to 44 it covers 43 to 44.
    ControlAppearance::fillRoundedRect(*context, {{bounds.origin.x, CGRectGetMaxY(bounds) - 1}, {bounds.size.width, 1}},
                                       0, Color::rgb(0.4, 0.44, 0.5));
}

}  // namespace velora::platform::ui
