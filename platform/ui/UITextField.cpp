#include "platform/ui/UITextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextRanges.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    setContentVerticalAlignment(UIControlContentVerticalAlignment::Top);
}

void UITextField::setText(std::string text) {
    text_ = std::move(text);
    selectedRange_ = {TextRanges::length(text_), 0};
    setNeedsDisplay();
}

void UITextField::setSelectedRange(NSRange range) { selectedRange_ = TextRanges::clamped(text_, range); }

void UITextField::selectAll() { selectedRange_ = {0, TextRanges::length(text_)}; }

bool UITextField::isClearButtonVisible() const {
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
        case UITextFieldViewMode::Never: return false;
        case UITextFieldViewMode::WhileEditing: return editing_;
        case UITextFieldViewMode::UnlessEditing: return !editing_;
        case UITextFieldViewMode::Always: return true;
    }
    return false;
}

void UITextField::tapClearButton() {
    assertMainThread();
    if (!isClearButtonVisible()) return;
    if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) return;
    text_.clear();
    selectedRange_ = {};
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

bool UITextField::canBecomeFirstResponder() const {
    if (!isEnabled()) return false;
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldBeginEditing(const_cast<UITextField&>(*this));
}

bool UITextField::canResignFirstResponder() const {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<UITextField&>(*this));
}

void UITextField::didBecomeFirstResponder() {
    editing_ = true;
    if (clearsOnBeginEditing_) text_.clear();
    selectedRange_ = {TextRanges::length(text_), 0};
    if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
}

void UITextField::didResignFirstResponder() {
    editing_ = false;
    if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, this);
}

bool UITextField::change(NSRange range, const std::string& replacement) {
    if (auto delegate = delegate_.lock();
        delegate && !delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement)) {
        return false;
    }
    text_ = TextRanges::replace(text_, range, replacement);
    selectedRange_ = {range.location + TextRanges::length(replacement), 0};
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
    return true;
}

void UITextField::insertText(const std::string& text) {
    assertMainThread();
    if (text == "\n") return pressReturn();
    change(TextRanges::clamped(text_, selectedRange_), text);
}

void UITextField::deleteBackward() {
    assertMainThread();
    const NSRange range = TextRanges::deletion(text_, selectedRange_);
    if (range.length > 0) change(range, "");
}

void UITextField::pressReturn() {
    std::shared_ptr<UIView> self = shared_from_this();
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this)) return;
    if (!(allControlEvents() & UIControlEventEditingDidEndOnExit)) return;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

void UITextField::touchesEnded(const UITouches& touches, const UIEvent& event) {
    UIControl::touchesEnded(touches, event);
    if (isTouchInside()) becomeFirstResponder();
}

}  // namespace velora::platform::ui
