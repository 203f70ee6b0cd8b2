/*
 * Holds a text with its selection and turns taps and key input into edits. insertText and
 * deleteBackward each work out a range and pass it to change(), which asks the delegate, replaces
 * the text, moves the caret and then reports the result. The first responder hooks tell the
 * delegate first and observers second when editing begins or ends.
 */
#include "platform/ui/UITextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextRanges.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITextView::UITextView(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UITextView::setText(std::string text) {
    text_ = std::move(text);
    selectedRange_ = {TextRanges::length(text_), 0};
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    // The flag changes first, so canBecomeFirstResponder already refuses while editing is being
    // ended.
    editable_ = editable;
    if (!editable) resignFirstResponder();
}

void UITextView::setSelectedRange(NSRange range) { selectedRange_ = TextRanges::clamped(text_, range); }

bool UITextView::canBecomeFirstResponder() const {
    if (!editable_) return false;
    auto delegate = delegate_.lock();
    return !delegate || delegate->textViewShouldBeginEditing(const_cast<UITextView&>(*this));
}

bool UITextView::canResignFirstResponder() const {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textViewShouldEndEditing(const_cast<UITextView&>(*this));
}

void UITextView::didBecomeFirstResponder() {
    if (auto delegate = delegate_.lock()) delegate->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
}

void UITextView::didResignFirstResponder() {
    if (auto delegate = delegate_.lock()) delegate->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, this);
}

void UITextView::change(NSRange range, const std::string& replacement) {
    // One strong reference serves the whole change, so the delegate that was asked is still alive
    // to hear textViewDidChange.
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textViewShouldChangeTextInRange(*this, range, replacement)) return;
    text_ = TextRanges::replace(text_, range, replacement);
    // With "hello" and the range {1, 3}, typing "a" gives "hao" and the caret {2, 0}: the range's
    // start plus the replacement's length.
    selectedRange_ = {range.location + TextRanges::length(replacement), 0};
    setNeedsDisplay();
    if (delegate) delegate->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

void UITextView::insertText(const std::string& text) {
    assertMainThread();
    change(TextRanges::clamped(text_, selectedRange_), text);
}

void UITextView::deleteBackward() {
    assertMainThread();
    const NSRange range = TextRanges::deletion(text_, selectedRange_);
    // An empty range leaves nothing to delete, so the delegate is not asked and no notification
    // goes out.
    if (range.length > 0) change(range, "");
}

void UITextView::touchesEnded(const UITouches& touches, const UIEvent& event) {
    const UITouch& touch = *touches.front();
    if (pointInside(touch.locationInView(this))) {
        becomeFirstResponder();
    } else {
        UIView::touchesEnded(touches, event);
    }
}

}  // namespace velora::platform::ui
