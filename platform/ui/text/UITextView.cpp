/*
 * Runs a multi-line text view: first-responder changes and typed edits become delegate calls and
 * notifications, and drawRect paints the wrapped text. The should- methods ask the delegate and
 * take a missing one as consent; the did- methods tell the delegate first and post the
 * notification second. Unlike a text field, it sends no control events.
 */
#include "platform/ui/text/UITextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/text/TextRanges.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The base views read one as its text.
[[maybe_unused]] const bool kTextViewReadAsText = [] {
    ViewText::addReaderOf<UITextView>([](const UITextView& textView) { return textView.text(); });
    return true;
}();

}  // namespace

UITextView::UITextView(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UITextView::setEditable(bool editable) {
    // Stored before resigning, so a delegate told that editing ended already reads isEditable() as
    // false, and canBecomeFirstResponder refuses a new start.
    editable_ = editable;
    if (!editable) resignFirstResponder();
}

bool UITextView::canBecomeFirstResponder() const {
    // A read-only view refuses without asking the delegate.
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
    // An input method's unfinished composition goes.
    setMarkedText("");
    // Told after the marked text is dropped, so the delegate finds no composition left.
    if (auto delegate = delegate_.lock()) delegate->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, this);
}

bool UITextView::shouldChangeText(NSRange range, const std::string& replacement) {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textViewShouldChangeTextInRange(*this, range, replacement);
}

void UITextView::textDidChange() {
    if (auto delegate = delegate_.lock()) delegate->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, this);
}

void UITextView::touchesEnded(const UITouches& touches, const UIEvent& event) {
    // Needs at least one touch in the set; only the first is looked at.
    const UITouch& touch = *touches.front();
    if (pointInside(touch.locationInView(this))) {
        becomeFirstResponder();
    } else {
        // A touch that ends outside goes on to the base view's handling; one that ends inside
        // stops here.
        UIView::touchesEnded(touches, event);
    }
}

namespace {
constexpr CGFloat kTextInset = 8;
}  // namespace

void UITextView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    // An input method's marked text shows in place of the selection.
    const std::string shown =
        markedText().empty() ? text() : TextRanges::replace(text(), selectedRange(), markedText());
    // Tested on the combined string, so a composition in an empty view is still drawn.
    if (!context || shown.empty()) return;
    const CGRect bounds = this->bounds();
    context->setFillColor(textColor().CGColor());
    // The margin comes off both sides: a view of 200 by 100 leaves 184 by 84 for text, starting 8
    // points in from the top left.
    UIStringDrawing::drawInRect(shown,
                                {{bounds.origin.x + kTextInset, bounds.origin.y + kTextInset},
                                 {bounds.size.width - 2 * kTextInset, bounds.size.height - 2 * kTextInset}},
                                font(), UILineBreakMode::WordWrap, textAlignment());
}

}  // namespace velora::platform::ui
