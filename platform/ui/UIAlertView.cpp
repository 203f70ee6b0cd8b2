/*
 * Keeps the buttons, text fields and delegate calls of an alert, from being shown to being
 * dismissed. Showing puts the alert in a shared list of visible alerts; a simulated tap is checked
 * at once but pressed later on the main run loop, where it reports the click and then dismisses.
 * The visible_ flag makes a second show or a second dismissal do nothing. The text fields follow
 * from the alert's style and are rebuilt when it is set.
 */
#include "platform/ui/UIAlertView.h"

#include <algorithm>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Holds strong references, so an alert shown and then dropped by its creator lives until it is
// dismissed.
std::vector<std::shared_ptr<UIAlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<UIAlertView>> alerts;
    return alerts;
}

}  // namespace

UIAlertView::UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // Cancel goes in first, so with two other titles it gets index 0 and they get 1 and 2. Without
    // a cancel title the others start at 0.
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

// Skips the cancel button wherever it stands: 1 for a cancel button followed by others, kNoButton
// when there is nothing but cancel or no button at all.
int UIAlertView::firstOtherButtonIndex() const {
    for (int index = 0; index < numberOfButtons(); ++index) {
        if (index != cancelButtonIndex_) return index;
    }
    return kNoButton;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    style_ = style;
    // The old fields go first, so setting a style, even the same one again, discards what was
    // typed and any field pointer fetched before no longer belongs to the alert.
    removeTextFields();
    switch (style) {
        case UIAlertViewStyle::Default: break;
        case UIAlertViewStyle::SecureTextInput: addTextField(true); break;
        case UIAlertViewStyle::PlainTextInput: addTextField(false); break;
        // The order gives the fields their indexes: 0 is the plain login field, 1 the secure
        // password field.
        case UIAlertViewStyle::LoginAndPasswordInput:
            addTextField(false);
            addTextField(true);
            break;
    }
}

std::shared_ptr<UITextField> UIAlertView::addTextField(bool secure) {
    auto field = std::make_shared<UITextField>();
    field->setSecureTextEntry(secure);
    // The field is held twice, as a subview and in textFields_ for lookup by index;
    // removeTextFields() has to undo both.
    addSubview(field);
    textFields_.push_back(field);
    return field;
}

void UIAlertView::removeTextFields() {
    for (const auto& field : textFields_) field->removeFromSuperview();
    textFields_.clear();
}

// An index out of range throws, unlike buttonTitleAtIndex(), which answers with nothing. In the
// default style there are no fields, so even 0 throws.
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
    if (auto delegate = delegate_.lock()) delegate->willPresentAlertView(*this);
    visible_ = true;
    // Needs an alert owned by a std::shared_ptr; otherwise shared_from_this() throws. It joins the
    // list between the two callbacks, so didPresentAlertView already finds it in visibleAlerts().
    shownAlerts().push_back(std::static_pointer_cast<UIAlertView>(shared_from_this()));
    if (auto delegate = delegate_.lock()) delegate->didPresentAlertView(*this);
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool /*animated*/) {
    if (!visible_) return;
    // Cleared first, so that a delegate dismissing again from its callbacks
    // is not told twice.
    visible_ = false;
    // Keeps the alert alive through the last callback, since erasing it from the list may drop the
    // only other reference.
    std::shared_ptr<UIView> keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    std::erase(shownAlerts(), keepAlive);
    if (auto delegate = delegate_.lock()) delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
    return shownAlerts();
}

void UIAlertView::tapButtonAtIndex(int index) {
    if (!buttonTitleAtIndex(index)) {
        throw Exception(NSRangeException, format("No button at index %d", index));
    }
    // The index is checked before posting, so a wrong one throws in the caller and not later in
    // the run loop. The closure's reference keeps the alert alive until then.
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    RunLoop::main().post([self, index] { self->press(index); });
}

void UIAlertView::tapButtonWithTitle(const std::string& title) {
    // With equal titles the first button is the one tapped.
    auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) {
        throw Exception(NSRangeException, format("No button titled %@", title));
    }
    tapButtonAtIndex(static_cast<int>(found - buttonTitles_.begin()));
}

void UIAlertView::press(int index) {
    // Two taps may be queued before the run loop turns; the first dismisses the alert and the
    // second ends here, so the delegate hears one click.
    if (!visible_) return;
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

}  // namespace velora::platform::ui
