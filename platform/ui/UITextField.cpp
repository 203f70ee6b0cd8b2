/*
 * Runs the editing life cycle of a text field, its clear button and its drawing. Gaining and
 * losing first responder status sets editing_, which decides whether the caret is drawn and, in
 * two of the modes, whether the clear button shows. The start and end of editing are told to the
 * delegate first, then to the control's targets, then to notification observers. The delegate is
 * held weakly and locked for each question; when it is gone, the answer counts as yes.
 */
#include "platform/ui/UITextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextRanges.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    // In drawRect this puts the text kPlainInset below the upper edge, except with a rounded
    // border, which centres it.
    setContentVerticalAlignment(UIControlContentVerticalAlignment::Top);
}

void UITextField::selectAll() { setSelectedRange({0, TextRanges::length(text())}); }

bool UITextField::isClearButtonVisible() const {
    // An empty field has nothing to clear, so the button stays hidden even in the Always mode.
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
    // Checked before the delegate is asked, so a tap on a hidden button neither asks nor changes
    // anything.
    if (!isClearButtonVisible()) return;
    if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) return;
    setText("");
    // Follows the emptying, so targets and observers that read the field find no text.
    textDidChange();
}

bool UITextField::canBecomeFirstResponder() const {
    // A disabled field refuses without asking the delegate.
    if (!isEnabled()) return false;
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldBeginEditing(const_cast<UITextField&>(*this));
}

bool UITextField::canResignFirstResponder() const {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<UITextField&>(*this));
}

void UITextField::didBecomeFirstResponder() {
    // Set before anyone is told, so a delegate or target that looks at the field finds it already
    // editing.
    editing_ = true;
    if (clearsOnBeginEditing_) setText("");
    // Placed after the optional clearing because the caret position is measured from the text that
    // remains: "abc" gives {3, 0}, a cleared field {0, 0}.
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
    // Keeps the field alive to the end of the method: the delegate or a target may drop the last
    // other reference, and resignFirstResponder still runs on it afterwards.
    std::shared_ptr<UIView> self = shared_from_this();
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this)) return true;
    // Return ends editing here only when some target is registered for did-end-on-exit; otherwise
    // the key is consumed and the field stays as it is.
    if (!(allControlEvents() & UIControlEventEditingDidEndOnExit)) return true;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
    return true;
}

void UITextField::touchesEnded(const UITouches& touches, const UIEvent& event) {
    UIControl::touchesEnded(touches, event);
    // Editing starts when the finger lifts inside the field, not when it lands, so sliding off
    // before lifting does not start it.
    if (isTouchInside()) becomeFirstResponder();
}

namespace {
constexpr CGFloat kRoundedRadius = 6;
constexpr CGFloat kRoundedInset = 8;
constexpr CGFloat kPlainInset = 2;
constexpr CGFloat kClearButtonSize = 19;
constexpr CGFloat kCaretWidth = 2;
constexpr const char* kBullet = "\u25CF";
}  // namespace

CGRect UITextField::clearButtonRect() const {
    const CGRect bounds = this->bounds();
    // Leaves 6 points to the right edge and centres the button vertically: bounds of 200 x 31 at
    // the origin give x = 200 - 19 - 6 = 175 and y = 15.5 - 9.5 = 6.
    return {{CGRectGetMaxX(bounds) - kClearButtonSize - 6, CGRectGetMidY(bounds) - kClearButtonSize / 2},
            {kClearButtonSize, kClearButtonSize}};
}

void UITextField::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    switch (borderStyle_) {
        case UITextBorderStyle::None: break;
        case UITextBorderStyle::Line: ControlAppearance::strokeRoundedRect(*context, bounds, 0, Color::black()); break;
        case UITextBorderStyle::Bezel:
            ControlAppearance::fillRoundedRect(*context, bounds, 0, Color::white(1));
            ControlAppearance::strokeRoundedRect(*context, bounds, 0, Color::white(0.45));
            break;
        case UITextBorderStyle::RoundedRect:
            ControlAppearance::fillRoundedRect(*context, bounds, kRoundedRadius, Color::white(1));
            ControlAppearance::strokeRoundedRect(*context, bounds, kRoundedRadius, ControlAppearance::edge());
            break;
    }
    const CGFloat inset = borderStyle_ == UITextBorderStyle::RoundedRect ? kRoundedInset : kPlainInset;
    CGRect textRect{{bounds.origin.x + inset, bounds.origin.y}, {bounds.size.width - 2 * inset, bounds.size.height}};
    // The button's 19 points and 4 more come off the right. A rounded field 200 wide has 200 - 16
    // = 184 points for text, or 161 with the button, so the text ends at 169, short of the button
    // at 175.
    if (isClearButtonVisible()) textRect.size.width -= kClearButtonSize + 4;
    const bool showsPlaceholder = text().empty();
    std::string shown = text();
    if (!showsPlaceholder && isSecureTextEntry()) {
        shown.clear();
        // From here on the bullets stand in for the text, so the measured width and the caret
        // follow them and not the real characters.
        for (std::size_t i = 0; i < TextRanges::length(text()); ++i) shown += kBullet;
    }
    if (showsPlaceholder) shown = placeholder_;

    const CGFloat lineHeight = font().lineHeight();
    // Centred unless one of the two cases below applies. For a height of 31 and a line height of
    // 20, the centre gives 5.5, Top gives 2 and Bottom 31 - 20 - 2 = 9. A rounded border ignores
    // Top but follows Bottom.
    CGFloat y = bounds.origin.y + (bounds.size.height - lineHeight) / 2;
    if (borderStyle_ != UITextBorderStyle::RoundedRect && contentVerticalAlignment() == UIControlContentVerticalAlignment::Top) {
        y = bounds.origin.y + kPlainInset;
    }
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom) {
        y = CGRectGetMaxY(bounds) - lineHeight - kPlainInset;
    }
    // Capped at the room there is, with negative room taken as 0 in a very narrow field. Text 240
    // wide in 161 points gets 161, which leaves no slack for the alignment below; text 61 wide is
    // moved by 50 when centred and by 100 when right-aligned.
    const CGFloat width = std::min(UIStringDrawing::sizeWithFont(shown, font()).width, std::max<CGFloat>(textRect.size.width, 0));
    CGFloat x = textRect.origin.x;
    if (textAlignment() == UITextAlignment::Center) x += (textRect.size.width - width) / 2;
    if (textAlignment() == UITextAlignment::Right) x += textRect.size.width - width;
    // Saved and restored around the text so that its fill colour does not carry over into later
    // drawing.
    context->saveGState();
    context->setFillColor(showsPlaceholder ? ControlAppearance::placeholder() : textColor().CGColor());
    UIStringDrawing::drawAtPoint(shown, {x, y}, width, font(), 0, nullptr, UILineBreakMode::TailTruncation,
                                 UIBaselineAdjustment::AlignBaselines);
    context->restoreGState();

    if (editing_) {
        // A placeholder is not typed text, so the caret stands before it; otherwise it stands just
        // after the shown text.
        const CGFloat caretX = showsPlaceholder ? x : x + width;
        ControlAppearance::fillRoundedRect(*context, {{caretX, y}, {kCaretWidth, lineHeight}}, 0,
                                           ControlAppearance::tint());
    }
    if (isClearButtonVisible()) {
        const CGRect button = clearButtonRect();
        const CGPoint center{CGRectGetMidX(button), CGRectGetMidY(button)};
        ControlAppearance::fillCircle(*context, center, kClearButtonSize / 2, Color::white(0.7));
        context->saveGState();
        context->setStrokeColor(Color::white(1));
        context->setLineWidth(2);
        context->beginPath();
        // Each stroke runs 4 points either way from the centre, about 5.7 along the diagonal,
        // which keeps the cross inside the disc's radius of 9.5.
        const CGFloat arm = 4;
        context->moveToPoint(center.x - arm, center.y - arm);
        context->addLineToPoint(center.x + arm, center.y + arm);
        context->moveToPoint(center.x + arm, center.y - arm);
        context->addLineToPoint(center.x - arm, center.y + arm);
        context->strokePath();
        context->restoreGState();
    }
}

}  // namespace velora::platform::ui
