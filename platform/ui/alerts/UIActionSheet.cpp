/*
 * Shows a modal list of buttons over the screen and reports the user's choice to a delegate. The
 * three show methods record where the sheet points from and meet in show(), which sizes and
 * centres it and adds it to a process-wide list that the base views read through a lister
 * registered at start-up. A tap is checked at once but posted to the main run loop; press() then
 * reports the click and ends in dismissWithClickedButtonIndex(), which takes the sheet off the
 * list. Measuring, hit-testing and drawing share the same button rectangles, so they agree on
 * where a button is.
 */
#include "platform/ui/alerts/UIActionSheet.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ControlAppearance.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ModalViews.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/ViewText.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Holds the owning pointers of the shown sheets. As a function-local static it is built on first
// use, so code running during static initialisation can call it too.
std::vector<std::shared_ptr<UIActionSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<UIActionSheet>> sheets;
    return sheets;
}

// Action sheets show over the alerts.
constexpr int kSheetStacking = 1;

// The base views draw the shown ones over the dimmed screen and read one as its title.
[[maybe_unused]] const bool kSheetsKnownToTheBase = [] {
    ModalViews::addLister(kSheetStacking, [] {
        // Builds a new vector of base pointers on each call, so the caller can walk it while
        // sheets are being dismissed.
        return std::vector<std::shared_ptr<UIView>>(shownSheets().begin(), shownSheets().end());
    });
    ViewText::addReaderOf<UIActionSheet>([](const UIActionSheet& sheet) { return sheet.title().value_or(""); });
    return true;
}();

}  // namespace

// The order of these three steps fixes the numbering: with a destructive title, two others and a
// cancel title the indexes are 0, 1 and 2, and 3. A title not given adds no button and leaves its
// index at kNoButton.
UIActionSheet::UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (destructiveButtonTitle) destructiveButtonIndex_ = addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (std::string& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (cancelButtonTitle) cancelButtonIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
}

int UIActionSheet::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::optional<std::string> UIActionSheet::buttonTitleAtIndex(int index) const {
    // Also catches kNoButton (-1), so an unset cancel or destructive index can be passed straight
    // in.
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttonTitles_[index];
}

int UIActionSheet::firstOtherButtonIndex() const {
    // Searches rather than assuming a position, because both special indexes can be changed by
    // their setters. With destructive 0 and cancel 2 the answer is 1.
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex_ && index != destructiveButtonIndex_) return index;
    }
    return kNoButton;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
    // Tested before the anchor is stored, so that a second call cannot change the anchor of a
    // sheet already on screen.
    if (visible_) return;
    anchorView_ = view;
    show(UIActionSheetAnchor::View);
}

void UIActionSheet::showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool /*animated*/) {
    if (visible_) return;
    anchorItem_ = item;
    show(UIActionSheetAnchor::BarButtonItem);
}

void UIActionSheet::showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool /*animated*/) {
    if (visible_) return;
    anchorRect_ = rect;
    anchorView_ = view;
    show(UIActionSheetAnchor::Rect);
}

void UIActionSheet::show(UIActionSheetAnchor anchor) {
    assertMainThread();
    anchor_ = anchor;
    // Comes before the measuring below, so a title or button the delegate changes here is counted
    // in the frame.
    if (auto delegate = delegate_.lock()) delegate->willPresentActionSheet(*this);
    visible_ = true;
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGSize size = sizeThatFits(screen.size);
    // The anchor has no part in the position. On a 320 by 480 screen an untitled sheet with two
    // buttons is 300 by 124 and lands at (10, 178).
    setFrame({{(screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2}, size});
    // shared_from_this() needs an existing shared owner; a sheet made on the stack would throw
    // here.
    shownSheets().push_back(std::static_pointer_cast<UIActionSheet>(shared_from_this()));
    // The screen behind dims.
    ScreenDamage::shared().markScreen();
    if (auto delegate = delegate_.lock()) delegate->didPresentActionSheet(*this);
}

void UIActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool /*animated*/) {
    assertMainThread();
    if (!visible_) return;
    // Cleared first, so that a delegate dismissing again from its callbacks
    // is not told twice.
    visible_ = false;
    // The list may hold the last owner. Without this pointer the erase below could destroy the
    // sheet before the final delegate call uses it.
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    // At this point isVisible() is already false, but the sheet is still in visibleSheets(); by
    // the did-dismiss call it has left both. The index is passed on as given, without a range
    // check.
    if (auto delegate = delegate_.lock()) delegate->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    std::erase(shownSheets(), keepAlive);
    ScreenDamage::shared().markScreen();
    if (auto delegate = delegate_.lock()) delegate->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() { return shownSheets(); }

void UIActionSheet::tapButtonAtIndex(int index) {
    // Checked here and not in press(), so that the exception reaches the caller and not the run
    // loop.
    if (!buttonTitleAtIndex(index)) throw Exception(NSRangeException, format("No button at index %d", index));
    pressLater(index);
}

void UIActionSheet::tapButtonWithTitle(const std::string& title) {
    // Takes the first of equal titles; a later one can be pressed by its index.
    auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) throw Exception(NSRangeException, format("No button titled %@", title));
    tapButtonAtIndex(static_cast<int>(found - buttonTitles_.begin()));
}

// Goes round the range check of tapButtonAtIndex(), since kNoButton is a valid answer here and
// reaches the delegate as -1.
void UIActionSheet::tapOutside() { pressLater(cancelButtonIndex_); }

void UIActionSheet::pressLater(int index) {
    // The posted task shares ownership, so the sheet outlives a dismissal that happens before the
    // task runs.
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    RunLoop::main().post([self, index] { self->press(index); });
}

void UIActionSheet::press(int index) {
    // Two taps may be queued before the loop turns; the second finds the sheet closed and reports
    // nothing.
    if (!visible_) return;
    if (auto delegate = delegate_.lock()) delegate->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate already dismissed the sheet from its clicked callback, this returns at once
    // and that dismissal's index stands.
    dismissWithClickedButtonIndex(index, true);
}

namespace {
constexpr CGFloat kSheetWidth = 300;
constexpr CGFloat kSheetMargin = 14;
constexpr CGFloat kSheetGap = 8;
constexpr CGFloat kSheetButtonHeight = 44;
constexpr CGFloat kSheetCornerRadius = 10;
constexpr CGFloat kSheetButtonRadius = 8;
constexpr CGFloat kSheetTitleFontSize = 14;
constexpr CGFloat kSheetButtonFontSize = 18;
// 300 - 2 * 14 = 272, the width of the title and the buttons.
constexpr CGFloat kSheetContentWidth = kSheetWidth - 2 * kSheetMargin;
constexpr CGFloat kTallestSheetText = 10000;
}  // namespace

// Includes the gap below the title, so a missing or empty title takes no space at all.
CGFloat UIActionSheet::titleHeight() const {
    if (!title_ || title_->empty()) return 0;
    return UIStringDrawing::sizeWithFont(*title_, UIFont::systemFontOfSize(kSheetTitleFontSize),
                                         {kSheetContentWidth, kTallestSheetText})
               .height +
           kSheetGap;
}

CGSize UIActionSheet::sizeThatFits(CGSize /*size*/) const {
    // Each button brings a gap with it, and the one after the last is taken off again: three
    // buttons without a title give 14 + 3 * 52 + 14 - 8 = 176. A change here must be matched in
    // buttonRectAtIndex().
    return {kSheetWidth, kSheetMargin + titleHeight() + numberOfButtons() * (kSheetButtonHeight + kSheetGap) +
                             kSheetMargin - kSheetGap};
}

CGRect UIActionSheet::buttonRectAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return {{kSheetMargin, kSheetMargin + titleHeight() + index * (kSheetButtonHeight + kSheetGap)},
            {kSheetContentWidth, kSheetButtonHeight}};
}

int UIActionSheet::buttonIndexAtPoint(CGPoint point) const {
    // A point in the gap between two buttons belongs to neither.
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (CGRectContainsPoint(buttonRectAtIndex(index), point)) return index;
    }
    return kNoButton;
}

void UIActionSheet::drawRect(CGRect /*rect*/) {
    GraphicsContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect bounds = this->bounds();
    ControlAppearance::fillRoundedRectGradient(*context, bounds, kSheetCornerRadius, Color::rgb(0.42, 0.45, 0.52, 0.95),
                                               Color::rgb(0.2, 0.23, 0.3, 0.95));
    if (title_) {
        context->setFillColor(Color::white(0.92));
        UIStringDrawing::drawInRect(*title_, {{kSheetMargin, kSheetMargin}, {kSheetContentWidth, titleHeight()}},
                                    UIFont::systemFontOfSize(kSheetTitleFontSize), UILineBreakMode::WordWrap,
                                    UITextAlignment::Center);
    }
    const UIFont buttonFont = UIFont::boldSystemFontOfSize(kSheetButtonFontSize);
    for (int index = 0; index < numberOfButtons(); ++index) {
        const CGRect button = buttonRectAtIndex(index);
        Color top = Color::white(1), bottom = Color::white(0.88), text = Color::white(0.1);
        // Tested before the cancel index, so a button set as both is drawn red.
        if (index == destructiveButtonIndex_) {
            top = Color::rgb(0.93, 0.35, 0.33), bottom = Color::rgb(0.75, 0.1, 0.1), text = Color::white(1);
        } else if (index == cancelButtonIndex_) {
            top = Color::white(0.35), bottom = Color::white(0.15), text = Color::white(1);
        }
        ControlAppearance::fillRoundedRectGradient(*context, button, kSheetButtonRadius, top, bottom);
        ControlAppearance::strokeRoundedRect(*context, button, kSheetButtonRadius, Color::white(0, 0.5));
        ControlAppearance::drawCenteredText(*context, buttonTitles_[index], button, buttonFont, text);
    }
}

}  // namespace velora::platform::ui
