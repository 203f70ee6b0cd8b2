/*
 * Shows a modal message box with buttons and optional text fields, and reports the user's choice
 * to a delegate. show() places the box, starts listening to the keyboard and adds the alert to a
 * process-wide list that the base views read through a lister registered at start-up;
 * dismissWithClickedButtonIndex() undoes these steps. A button tap is checked at once but posted
 * to the main run loop, where press() reports the click and then dismisses. The layout is a chain
 * of heights from title to message to fields to buttons, measured anew on each call and shared by
 * sizing, hit-testing and drawing.
 */
#include "platform/ui/alerts/UIAlertView.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/ModalViews.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Holds the owning pointers of the shown alerts. Being a function-local static, it is built on
// first use and can be called during static initialisation.
std::vector<std::shared_ptr<UIAlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<UIAlertView>> alerts;
    return alerts;
}

// Alerts show under the action sheets.
constexpr int kAlertStacking = 0;

// The base views draw the shown ones over the dimmed screen and read one as its title.
[[maybe_unused]] const bool kAlertsKnownToTheBase = [] {
    ModalViews::addLister(kAlertStacking, [] {
        // A fresh vector for each call, so the caller's walk is not disturbed when an alert
        // closes.
        return std::vector<std::shared_ptr<UIView>>(shownAlerts().begin(), shownAlerts().end());
    });
    ViewText::addReaderOf<UIAlertView>([](const UIAlertView& alert) { return alert.title(); });
    return true;
}();

}  // namespace

// Adding cancel before the others fixes the numbering: a cancel title and two others get 0, 1 and
// 2. Without a cancel title the others start at 0 and the cancel index stays kNoButton.
UIAlertView::UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    if (cancelButtonTitle) cancelButtonIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
    for (std::string& other : otherButtonTitles) addButtonWithTitle(std::move(other));
}

int UIAlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::optional<std::string> UIAlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttonTitles_[index];
}

int UIAlertView::firstOtherButtonIndex() const {
    // Searches because setCancelButtonIndex() can move the cancel button: with cancel at 0 the
    // answer is 1, with cancel at 1 it is 0.
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex_) return index;
    }
    return kNoButton;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    style_ = style;
    // Drops extra fields from addTextField() as well as those of the old style, even when the
    // style stays the same. Set the style first and add further fields after it.
    removeTextFields();
    switch (style) {
        case UIAlertViewStyle::Default: break;
        case UIAlertViewStyle::SecureTextInput: addTextField(true); break;
        case UIAlertViewStyle::PlainTextInput: addTextField(false); break;
        // The order gives the indexes for textFieldAtIndex(): login 0, password 1. A field added
        // afterwards gets 2.
        case UIAlertViewStyle::LoginAndPasswordInput:
            addTextField(false);
            addTextField(true);
            break;
    }
}

// The field is held twice, as a subview and in textFields_, which gives its index and its place in
// the layout. Its frame is set later by layoutSubviews().
std::shared_ptr<UITextField> UIAlertView::addTextField(bool secure) {
    auto field = std::make_shared<UITextField>();
    field->setSecureTextEntry(secure);
    field->setBorderStyle(UITextBorderStyle::Line);
    field->setBackgroundColor(UIColor::whiteColor());
    addSubview(field);
    textFields_.push_back(field);
    return field;
}

void UIAlertView::removeTextFields() {
    // Detaches the fields from the view tree before the list forgets them; clearing alone would
    // leave them as subviews.
    for (const auto& field : textFields_) field->removeFromSuperview();
    textFields_.clear();
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(textFields_.size())) {
        throw Exception(NSRangeException,
                        format("textFieldAtIndex: index (%d) outside of the %d text fields", index,
                               static_cast<int>(textFields_.size())));
    }
    return textFields_[index];
}

void UIAlertView::show() {
    if (visible_) return;
    // Comes before placeOnScreen(), so texts, buttons and fields the delegate changes here are
    // counted in the size.
    if (auto delegate = delegate_.lock()) delegate->willPresentAlertView(*this);
    visible_ = true;
    placeOnScreen();
    followKeyboard(true);
    // shared_from_this() needs an existing shared owner; an alert made on the stack would throw
    // here.
    shownAlerts().push_back(std::static_pointer_cast<UIAlertView>(shared_from_this()));
    // The screen behind dims.
    ScreenDamage::shared().markScreen();
    if (auto delegate = delegate_.lock()) delegate->didPresentAlertView(*this);
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool /*animated*/) {
    if (!visible_) return;
    // Cleared first, so that a delegate dismissing again from its callbacks
    // is not told twice.
    visible_ = false;
    // The observers hold a plain this, so they must be gone before the list gives up what may be
    // the last owner. It also keeps the alert from moving when its own fields send the keyboard
    // away below.
    followKeyboard(false);
    // Keeps the alert alive past the erase below, for the final delegate call.
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    // A field of a closed alert can no longer be typed into: the keyboard goes with it.
    for (const auto& field : textFields_) field->forceResignFirstResponder();
    std::erase(shownAlerts(), keepAlive);
    ScreenDamage::shared().markScreen();
    if (auto delegate = delegate_.lock()) delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

void UIAlertView::placeOnScreen() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGSize size = sizeThatFits(screen.size);
    const UIKeyboard& keyboard = UIKeyboard::shared();
    // Fields count as a raised keyboard even before it shows, so the alert starts out in the place
    // it will need.
    const bool keyboardUp = keyboard.isVisible() || !textFields_.empty();
    const CGFloat space = screen.size.height - (keyboardUp ? keyboard.height() : 0);
    // With a 480 high screen and a 216 high keyboard the space is 264: an alert 164 high gets y =
    // 50. One 300 high would get -18 and is held at 0, which keeps its title on the screen.
    setFrame({{(screen.size.width - size.width) / 2, std::max<CGFloat>(0, (space - size.height) / 2)}, size});
    // Field positions depend on the heights of the title and message, so they are set again with
    // each placement.
    layoutSubviews();
}

// Adds or removes one observer for each of the two notifications, under this alert as the key.
// Calls must come in pairs, as show() and dismissWithClickedButtonIndex() make them.
void UIAlertView::followKeyboard(bool follow) {
    auto& center = NotificationCenter::defaultCenter();
    // The keyboard's state and height change before these are posted.
    for (const char* name : {UIKeyboard::kWillShowNotification, UIKeyboard::kWillHideNotification}) {
        if (!follow) {
            center.removeObserver(this, name);
            continue;
        }
        // Captures this without owning it; the list of shown alerts keeps the alert alive while it
        // is observing.
        center.addObserver(this, name, nullptr, [this](const Notification&) {
            placeOnScreen();
            ScreenDamage::shared().markScreen();
        });
    }
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
    return shownAlerts();
}

void UIAlertView::tapButtonAtIndex(int index) {
    // Checked before posting, so that the exception reaches the caller and not the run loop.
    if (!buttonTitleAtIndex(index)) {
        throw Exception(NSRangeException, format("No button at index %d", index));
    }
    // The posted task shares ownership, so the alert still exists when the task runs, even if it
    // was dismissed meanwhile.
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    RunLoop::main().post([self, index] { self->press(index); });
}

void UIAlertView::tapButtonWithTitle(const std::string& title) {
    // Takes the first of equal titles; a later one can be pressed by its index.
    auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) {
        throw Exception(NSRangeException, format("No button titled %@", title));
    }
    tapButtonAtIndex(static_cast<int>(found - buttonTitles_.begin()));
}

void UIAlertView::press(int index) {
    // A second tap queued before the loop turned finds the alert closed and reports nothing.
    if (!visible_) return;
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
    // Does nothing if the delegate already dismissed the alert from its clicked callback.
    dismissWithClickedButtonIndex(index, true);
}

namespace {
constexpr CGFloat kWidth = 284;
constexpr CGFloat kMargin = 12;
constexpr CGFloat kGap = 8;
constexpr CGFloat kFieldHeight = 29;
constexpr CGFloat kButtonHeight = 43;
constexpr CGFloat kCornerRadius = 10;
constexpr CGFloat kButtonRadius = 6;
constexpr CGFloat kTitleFontSize = 18;
constexpr CGFloat kMessageFontSize = 16;
constexpr CGFloat kButtonFontSize = 17;
// 284 - 2 * 12 = 260, the width in which the texts wrap.
constexpr CGFloat kContentWidth = kWidth - 2 * kMargin;
constexpr CGFloat kTallest = 10000;

// Includes the gap below the text, so an empty title or message takes no space at all.
CGFloat textHeight(const std::string& text, const UIFont& font) {
    return text.empty() ? 0 : UIStringDrawing::sizeWithFont(text, font, {kContentWidth, kTallest}).height + kGap;
}
}  // namespace

CGFloat UIAlertView::titleHeight() const { return textHeight(title_, UIFont::boldSystemFontOfSize(kTitleFontSize)); }

CGFloat UIAlertView::messageHeight() const { return textHeight(message_, UIFont::systemFontOfSize(kMessageFontSize)); }

// The extra 4 above the title is repeated in drawRect(); change both together, or the fields and
// buttons shift against the drawn text.
CGFloat UIAlertView::fieldsTop() const { return kMargin + 4 + titleHeight() + messageHeight(); }

CGFloat UIAlertView::buttonsTop() const {
    // Each field takes 29 + 8 = 37, so a login and a password push the buttons down by 74.
    return fieldsTop() + static_cast<CGFloat>(textFields_.size()) * (kFieldHeight + kGap);
}

CGSize UIAlertView::sizeThatFits(CGSize /*size*/) const {
    // Exactly two buttons share a row. Without texts or fields, two buttons give a height of 16 +
    // 51 + 12 = 79 and three give 16 + 153 + 12 = 181.
    const int rows = numberOfButtons() == 2 ? 1 : numberOfButtons();
    return {kWidth, buttonsTop() + rows * (kButtonHeight + kGap) + kMargin};
}

void UIAlertView::layoutSubviews() {
    CGFloat top = fieldsTop();
    for (const auto& field : textFields_) {
        field->setFrame({{kMargin, top}, {kContentWidth, kFieldHeight}});
        top += kFieldHeight + kGap;
    }
}

CGRect UIAlertView::buttonRectAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    if (numberOfButtons() == 2) {
        // (260 - 8) / 2 = 126, so the buttons start at x = 12 and x = 146, and the second ends at
        // 272, one margin short of the edge.
        const CGFloat width = (kContentWidth - kGap) / 2;
        return {{kMargin + index * (width + kGap), buttonsTop()}, {width, kButtonHeight}};
    }
    return {{kMargin, buttonsTop() + index * (kButtonHeight + kGap)}, {kContentWidth, kButtonHeight}};
}

int UIAlertView::buttonIndexAtPoint(CGPoint point) const {
    // Tests the same rectangles that drawRect() paints; a point in a gap belongs to no button.
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (CGRectContainsPoint(buttonRectAtIndex(index), point)) return index;
    }
    return kNoButton;
}

void UIAlertView::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    ControlAppearance::fillRoundedRectGradient(*context, bounds, kCornerRadius, Color::rgb(0.18, 0.25, 0.45, 0.94),
                                               Color::rgb(0.03, 0.08, 0.25, 0.94));
    ControlAppearance::strokeRoundedRect(*context, bounds, kCornerRadius, Color::white(1, 0.85), 2);
    context->setFillColor(Color::white(1));
    CGFloat top = kMargin + 4;
    const UIFont titleFont = UIFont::boldSystemFontOfSize(kTitleFontSize);
    UIStringDrawing::drawInRect(title_, {{kMargin, top}, {kContentWidth, titleHeight()}}, titleFont,
                                UILineBreakMode::WordWrap, UITextAlignment::Center);
    // titleHeight() already contains the gap, so the message starts right at the new top, or in
    // the title's place when there is no title.
    top += titleHeight();
    UIStringDrawing::drawInRect(message_, {{kMargin, top}, {kContentWidth, messageHeight()}},
                                UIFont::systemFontOfSize(kMessageFontSize), UILineBreakMode::WordWrap,
                                UITextAlignment::Center);
    const UIFont buttonFont = UIFont::boldSystemFontOfSize(kButtonFontSize);
    for (int index = 0; index < numberOfButtons(); ++index) {
        const CGRect button = buttonRectAtIndex(index);
        // With the cancel index at kNoButton no button matches, and they are drawn in the lighter
        // colours.
        const bool cancel = index == cancelButtonIndex_;
        ControlAppearance::fillRoundedRectGradient(*context, button, kButtonRadius,
                                                   cancel ? Color::rgb(0.3, 0.35, 0.5) : Color::rgb(0.5, 0.56, 0.72),
                                                   cancel ? Color::rgb(0.12, 0.16, 0.3) : Color::rgb(0.22, 0.28, 0.45));
        ControlAppearance::strokeRoundedRect(*context, button, kButtonRadius, Color::rgb(0.05, 0.07, 0.15));
        ControlAppearance::drawCenteredText(*context, buttonTitles_[index], button, buttonFont, Color::white(1));
    }
}

}  // namespace velora::platform::ui
