/*
 * Turns first-responder changes, taps, Return and typed edits on a one-line field into delegate
 * questions, control events and notifications, and paints the result. The editing_ flag, switched
 * by didBecomeFirstResponder and didResignFirstResponder, steers both the clear button's
 * visibility and what drawText paints. Delegate questions come before a change and notices after
 * it; setText is silent, so tapClearButton calls textDidChange itself. Drawing and hit-testing
 * share clearButtonRect, which keeps the painted button and the tappable area the same.
 */
#include "platform/ui/text/UITextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/text/TextRanges.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UITouch.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The base views read one as its text, a secure one's as one "*" a character.
[[maybe_unused]] const bool kTextFieldReadAsText = [] {
    // Registered as a side effect of initializing the constant. The mask counts UTF-16 units, so a
    // character stored as a surrogate pair yields two asterisks.
    ViewText::addReaderOf<UITextField>([](const UITextField& field) {
        return field.isSecureTextEntry() ? std::string(Text::utf16Length(field.text()), '*') : field.text();
    });
    return true;
}();

}  // namespace

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    // Top matters only to the borders other than RoundedRect: drawText centers a rounded field's
    // text despite it.
    setContentVerticalAlignment(UIControlContentVerticalAlignment::Top);
}

bool UITextField::isClearButtonVisible() const {
    // An empty field hides the button whatever the mode, Always included.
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
    // Clearing has its own question, textFieldShouldClear; shouldChangeText is not consulted here.
    // A refusal leaves the text as it was and sends no notice.
    if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldClear(*this)) return;
    setText("");
    textDidChange();
}

bool UITextField::canBecomeFirstResponder() const {
    // A disabled field refuses before the delegate is asked. The const_cast is there because the
    // delegate's methods take a non-const field while this query is const.
    if (!isEnabled()) return false;
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldBeginEditing(const_cast<UITextField&>(*this));
}

bool UITextField::canResignFirstResponder() const {
    auto delegate = delegate_.lock();
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<UITextField&>(*this));
}

void UITextField::didBecomeFirstResponder() {
    // Set before anyone is told, so the delegate, the actions and the observers already read
    // isEditing() as true.
    editing_ = true;
    if (clearsOnBeginEditing_) setText("");
    // The length is read after the optional clearing, so the caret lands at the end of what is
    // left: {3, 0} for a kept "abc", {0, 0} for a cleared one.
    setSelectedRange({TextRanges::length(text()), 0});
    if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, this);
}

void UITextField::didResignFirstResponder() {
    // Dropped first, so the redraw and the listeners below see a field that is no longer editing.
    editing_ = false;
    // An input method's unfinished composition goes; the caret goes.
    setMarkedText("");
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
    // Holds the field alive to the end of the method, since the delegate or an action may release
    // its last other owner. The field must itself be owned by a shared_ptr.
    std::shared_ptr<UIView> self = shared_from_this();
    auto delegate = delegate_.lock();
    if (delegate && !delegate->textFieldShouldReturn(*this)) return true;
    // Every path answers true, so the result does not tell the caller whether the delegate agreed.
    // Without an action for EditingDidEndOnExit the field simply stays in editing.
    if (!(allControlEvents() & UIControlEventEditingDidEndOnExit)) return true;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
    return true;
}

void UITextField::touchesEnded(const UITouches& touches, const UIEvent& event) {
    std::shared_ptr<UIView> self = shared_from_this();
    UIControl::touchesEnded(touches, event);
    if (!isTouchInside()) return;
    // The clear comes before becomeFirstResponder: in UnlessEditing mode, starting to edit would
    // hide the button and tapClearButton would then do nothing. A tap there while the button is
    // hidden only starts editing.
    if (CGRectContainsPoint(clearButtonRect(), touches.front()->locationInView(this))) tapClearButton();
    becomeFirstResponder();
}

namespace {
constexpr CGFloat kRoundedRadius = 6;
constexpr CGFloat kRoundedInset = 8;
constexpr CGFloat kPlainInset = 2;
constexpr CGFloat kClearButtonSize = 19;
constexpr CGFloat kCaretWidth = 2;
constexpr const char* kBullet = "\u25CF";
}  // namespace

// Computed whether or not the button shows. For bounds of 200 by 30 at the origin it is 19 square
// at (175, 5.5), leaving 6 points to the right edge.
CGRect UITextField::clearButtonRect() const {
    const CGRect bounds = this->bounds();
    return {{CGRectGetMaxX(bounds) - kClearButtonSize - 6, CGRectGetMidY(bounds) - kClearButtonSize / 2},
            {kClearButtonSize, kClearButtonSize}};
}

std::string UITextField::shownForm(const std::string& text) const {
    if (!isSecureTextEntry()) return text;
    std::string bullets;
    // One bullet for each unit TextRanges::length counts, so that widths measured on the pieces in
    // drawText belong to the bullets and not to the hidden text.
    for (std::size_t i = 0; i < TextRanges::length(text); ++i) bullets += kBullet;
    return bullets;
}

void UITextField::drawText(GraphicsContext& context, CGRect bounds) const {
    const CGRect textRect = textRectForBounds(bounds);
    // Clamped first, because the three pieces below are cut at its ends.
    const NSRange selection = TextRanges::clamped(text(), selectedRange());
    const bool composing = editing_ && !markedText().empty();
    const bool showsPlaceholder = text().empty() && !composing;
    // While composing, the marked text stands in place of the selection.
    const std::string before = shownForm(TextRanges::substring(text(), {0, selection.location}));
    const std::string middle = composing ? markedText() : shownForm(TextRanges::substring(text(), selection));
    const std::string after =
        shownForm(TextRanges::substring(text(), {selection.location + selection.length, TextRanges::length(text())}));
    // With "hello" and selection {1, 3} the pieces are "h", "ell" and "o"; composing "xy" there
    // shows "hxyo" while text() stays "hello".
    const std::string shown = showsPlaceholder ? placeholder_ : before + middle + after;

    const CGFloat lineHeight = font().lineHeight();
    // Centered unless a case below overrides it. With height 31 and line height 21, centered text
    // starts at 5, Top at 2 and Bottom at 8.
    CGFloat y = bounds.origin.y + (bounds.size.height - lineHeight) / 2;
    if (borderStyle_ != UITextBorderStyle::RoundedRect && contentVerticalAlignment() == UIControlContentVerticalAlignment::Top) {
        y = bounds.origin.y + kPlainInset;
    }
    if (contentVerticalAlignment() == UIControlContentVerticalAlignment::Bottom) {
        y = CGRectGetMaxY(bounds) - lineHeight - kPlainInset;
    }
    const CGFloat natural = UIStringDrawing::sizeWithFont(shown, font()).width;
    // A field narrower than its insets gives a negative width, which would upset the comparisons
    // and alignment below.
    const CGFloat room = std::max<CGFloat>(textRect.size.width, 0);
    const CGFloat leading = showsPlaceholder ? 0 : UIStringDrawing::sizeWithFont(before, font()).width;
    const CGFloat marked = showsPlaceholder ? 0 : UIStringDrawing::sizeWithFont(middle, font()).width;
    // Editing text longer than the field scrolls so that the caret shows;
    // other long text is cut short at its end.
    const bool scrolls = editing_ && natural > room;
    const CGFloat width = scrolls ? natural : std::min(natural, room);
    CGFloat x = textRect.origin.x;
    // Shifts left just enough to fit the caret: with room 100 and the caret at 130 the shift is
    // -32, so the caret spans 98 to 100. With the caret at 40 the minimum is 0 and nothing moves.
    // Alignment applies only to text that does not scroll.
    if (scrolls) x += std::min<CGFloat>(0, room - (leading + marked) - kCaretWidth);
    else if (textAlignment() == UITextAlignment::Center) x += (room - width) / 2;
    else if (textAlignment() == UITextAlignment::Right) x += room - width;

    context.saveGState();
    // Shifted text would otherwise run over the border and the clear button; restoreGState lifts
    // the clip.
    if (scrolls) context.clipToRect(textRect);
    const bool selecting = editing_ && !composing && selection.length > 0;
    // Painted before the text so that the glyphs lie on top of the highlight.
    if (selecting) {
        ControlAppearance::fillRoundedRect(context, {{x + leading, y}, {marked, lineHeight}}, 0,
                                           ControlAppearance::lightTint().withAlpha(0.5));
    }
    context.setFillColor(showsPlaceholder ? ControlAppearance::placeholder() : textColor().CGColor());
    UIStringDrawing::drawAtPoint(shown, {x, y}, width, font(), 0, nullptr, UILineBreakMode::TailTruncation,
                                 UIBaselineAdjustment::AlignBaselines);
    if (composing) {
        // The input method's text, not yet committed, is underlined.
        ControlAppearance::fillRoundedRect(context, {{x + leading, y + lineHeight - 1}, {marked, 1}}, 0,
                                           textColor().CGColor());
    }
    if (editing_ && !selecting) {
        // The caret follows the middle piece: after the marked text while composing, otherwise at
        // the selection's location, since an empty selection has no width.
        ControlAppearance::fillRoundedRect(context, {{x + leading + marked, y}, {kCaretWidth, lineHeight}}, 0,
                                           ControlAppearance::tint());
    }
    context.restoreGState();
}

CGRect UITextField::textRectForBounds(CGRect bounds) const {
    const CGFloat inset = borderStyle_ == UITextBorderStyle::RoundedRect ? kRoundedInset : kPlainInset;
    CGRect textRect{{bounds.origin.x + inset, bounds.origin.y}, {bounds.size.width - 2 * inset, bounds.size.height}};
    // The 23 points taken here work together with the 6-point margin in clearButtonRect. A plain
    // field 200 wide has its text end at 2 + 196 - 23 = 175, exactly where the button starts; a
    // rounded one ends at 169.
    if (isClearButtonVisible()) textRect.size.width -= kClearButtonSize + 4;
    return textRect;
}

void UITextField::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    switch (borderStyle_) {
        case UITextBorderStyle::None: break;
        case UITextBorderStyle::Line: ControlAppearance::strokeRoundedRect(*context, bounds, 0, Color::black()); break;
        case UITextBorderStyle::Bezel:
            // Fill goes before stroke, or the white would cover the inner half of the edge.
            ControlAppearance::fillRoundedRect(*context, bounds, 0, Color::white(1));
            ControlAppearance::strokeRoundedRect(*context, bounds, 0, Color::white(0.45));
            break;
        case UITextBorderStyle::RoundedRect:
            ControlAppearance::fillRoundedRect(*context, bounds, kRoundedRadius, Color::white(1));
            ControlAppearance::strokeRoundedRect(*context, bounds, kRoundedRadius, ControlAppearance::edge());
            break;
    }
    drawText(*context, bounds);
    if (isClearButtonVisible()) {
        const CGRect button = clearButtonRect();
        const CGPoint center{CGRectGetMidX(button), CGRectGetMidY(button)};
        ControlAppearance::fillCircle(*context, center, kClearButtonSize / 2, Color::white(0.7));
        // Keeps the cross's color and line width from leaking into later drawing.
        context->saveGState();
        context->setStrokeColor(Color::white(1));
        context->setLineWidth(2);
        context->beginPath();
        // Each stroke reaches 4 points across and down from the center, about 5.7 along the
        // diagonal, well inside the circle's radius of 9.5.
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
