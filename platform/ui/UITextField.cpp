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

void UITextField::selectAll() { setSelectedRange({0, TextRanges::length(text())}); }

bool UITextField::isClearButtonVisible() const {
    if (!hasText()) return false;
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
    setText("");
    textDidChange();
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
    if (clearsOnBeginEditing_) setText("");
    setSelectedRange({TextRanges::length(text()), 0});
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

bool UITextField::shouldChangeText(NSRange range, const std::string& replacement) {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

void UITextField::textDidChange() {
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

bool UITextField::handleReturn() {
    std::shared_ptr<UIView> self = shared_from_this();
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this)) return true;
    if (!(allControlEvents() & UIControlEventEditingDidEndOnExit)) return true;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
    return true;
}

void UITextField::touchesEnded(const UITouches& touches, const UIEvent& event) {
    UIControl::touchesEnded(touches, event);
    if (isTouchInside()) becomeFirstResponder();
}

}  // namespace velora::platform::ui
