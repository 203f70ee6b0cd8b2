/*
 * Keeps the state and the delegate calls of an action sheet, from being shown to being dismissed,
 * without drawing anything here. The three ways to show it record their anchor and meet in show(),
 * which puts the sheet in a shared list of visible sheets. A simulated tap is posted to the main
 * run loop, reports the click and then dismisses. The visible_ flag guards both ends, so showing a
 * visible sheet or dismissing a hidden one does nothing.
 */
#include "platform/ui/UIActionSheet.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The list owns its sheets, so a visible sheet lives on even when its creator drops it. It is in
// the order of showing, the newest last.
std::vector<std::shared_ptr<UIActionSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<UIActionSheet>> sheets;
    return sheets;
}

}  // namespace

UIActionSheet::UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    // The order of these three steps fixes the indexes: with a destructive title, two others and a
    // cancel title, they get 0, then 1 and 2, then 3. A title left out shifts the later ones down.
    if (destructiveButtonTitle) destructiveButtonIndex_ = addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (std::string& other : otherButtonTitles) addButtonWithTitle(std::move(other));
    if (cancelButtonTitle) cancelButtonIndex_ = addButtonWithTitle(std::move(*cancelButtonTitle));
}

int UIActionSheet::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::optional<std::string> UIActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttonTitles_[index];
}

// Looks for the first index with no special role instead of assuming a position, since the
// destructive button is optional. In a sheet with destructive 0, others 1 and 2 and cancel 3, the
// answer is 1.
int UIActionSheet::firstOtherButtonIndex() const {
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex_ && index != destructiveButtonIndex_) return index;
    }
    return kNoButton;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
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

// The sheet must be owned by a std::shared_ptr, or shared_from_this() throws. The delegate is
// locked anew for each call because it is held weakly and may go away between the two.
void UIActionSheet::show(UIActionSheetAnchor anchor) {
    assertMainThread();
    anchor_ = anchor;
    if (auto delegate = delegate_.lock()) delegate->willPresentActionSheet(*this);
    visible_ = true;
    shownSheets().push_back(std::static_pointer_cast<UIActionSheet>(shared_from_this()));
    if (auto delegate = delegate_.lock()) delegate->didPresentActionSheet(*this);
}

void UIActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool /*animated*/) {
    assertMainThread();
    if (!visible_) return;
    // Cleared first, so that a delegate dismissing again from its callbacks
    // is not told twice.
    visible_ = false;
    // The list may hold the last reference, and erasing it would destroy the sheet before the
    // final callback. During the first callback the sheet is still in visibleSheets().
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    std::erase(shownSheets(), keepAlive);
    if (auto delegate = delegate_.lock()) delegate->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() { return shownSheets(); }

void UIActionSheet::tapButtonAtIndex(int index) {
    if (!buttonTitleAtIndex(index)) throw Exception(NSRangeException, format("No button at index %d", index));
    pressLater(index);
}

void UIActionSheet::tapButtonWithTitle(const std::string& title) {
    auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) throw Exception(NSRangeException, format("No button titled %@", title));
    tapButtonAtIndex(static_cast<int>(found - buttonTitles_.begin()));
}

void UIActionSheet::tapOutside() { pressLater(cancelButtonIndex_); }

// The posted closure holds a strong reference, so the sheet still exists when the press runs. The
// caller returns from its tap before the delegate hears of it.
void UIActionSheet::pressLater(int index) {
    auto self = std::static_pointer_cast<UIActionSheet>(shared_from_this());
    RunLoop::main().post([self, index] { self->press(index); });
}

void UIActionSheet::press(int index) {
    // The sheet may have been dismissed between the tap and this turn of the run loop, for
    // instance by an earlier tap in the queue. The late press is then dropped.
    if (!visible_) return;
    if (auto delegate = delegate_.lock()) delegate->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate already dismissed the sheet from its click callback, this returns at once,
    // and the index given there is the one reported.
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace velora::platform::ui
