/*
 * Checks a new password and passes it to the message composer. The button and the return key both
 * end in checkPassword, which tests the password, then the ability to send messages, then the
 * network, and stops with a notice at the first that fails. While the user types, the delegate
 * method filters single characters and limits the position.
 */
#include "Classes/shell/signin/InputPasswordViewController.h"

#include <array>

#include "Classes/session/Common.h"
#include "Classes/session/signin/SignInSettings.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/signin/AccountSheetBar.h"
#include "platform/foundation/Text.h"

namespace velora::app {

namespace {

// kNoClass must stay last: its value is also the size of the array that counts the classes seen.
enum CharacterClass { kDigit, kLetter, kSymbol, kNoClass };

// "7" is a digit, "b" a letter and "#" (0x23) a symbol, while a letter with an accent has no
// class.
CharacterClass classOf(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return kDigit;
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return kLetter;
    const bool symbol = (unit >= 0x21 && unit <= 0x2F) || (unit >= 0x3A && unit <= 0x3F) ||
                        (unit >= 0x5B && unit <= 0x60) || (unit >= 0x7B && unit <= 0x7D);
    // "@" (0x40) and "~" (0x7E) fall between the ranges.
    return symbol ? kSymbol : kNoClass;
}

// Characters that the field refuses when typed on their own.
bool isRefusedKey(const std::string& replacement) {
    static const std::array<std::string, 5> kRefused = {" ", "€", "£", "¥", "•"};
    for (const std::string& refused : kRefused) {
        if (replacement == refused) return true;
    }
    return false;
}

}  // namespace

void InputPasswordViewController::declareNibConnections(NibConnections& connections) {
    SmsSheetViewController::declareNibConnections(connections);
    connections.outlet("passwordTxfield", passwordTxfield_);
    // The connections may outlive the screen, so the action holds it weakly. The static cast is
    // valid because the pointer was made from this very object.
    const std::weak_ptr<UIViewController> weak = shared_from_this();
    connections.action("showSMSPicker:", [weak](UIControl&) {
        if (auto self = std::static_pointer_cast<InputPasswordViewController>(weak.lock())) self->showSMSPicker();
    });
}

void InputPasswordViewController::viewDidLoad() {
    SmsSheetViewController::viewDidLoad();
    AccountSheetBar::tint(*this);
    setTitle(kTitle);
}

void InputPasswordViewController::viewDidUnload() {
    SmsSheetViewController::viewDidUnload();
    passwordTxfield_ = nullptr;
}

void InputPasswordViewController::showSMSPicker() { checkPassword(); }

// The order decides which notice the user sees when several things are wrong: a bad password is
// reported before a device that cannot send messages, and that before a missing network.
void InputPasswordViewController::checkPassword() {
    if (!checkInputPwd()) {
        Common::showAlertView(kAlertTitle, kBadPasswordMessage, {}, std::string(kOkTitle), std::nullopt);
    } else if (!canComposeSms()) {
        getMaskView(kNoSmsNotice);
    } else if (!UpDownloaderCommon::hasNetWork()) {
        showAlert();
    } else {
        displaySMSComposerSheet(passwordTxfield_->text(), SignInSettings::shared().smsServiceNumber);
    }
}

bool InputPasswordViewController::checkInputPwd() const {
    // A field that is not connected fails the check, so checkPassword never reaches the line that
    // reads its text.
    return passwordTxfield_ && keepsPasswordRules(passwordTxfield_->text());
}

bool InputPasswordViewController::keepsPasswordRules(const std::string& password) {
    // Counting UTF-16 units instead of bytes keeps an accented letter from counting twice.
    const std::u16string units = Text::toUtf16(password);
    if (units.size() < kShortestPassword) return false;
    std::array<bool, kNoClass> seen{};
    for (char16_t unit : units) {
        // Characters without a class add to the length but not to the classes.
        if (const CharacterClass kind = classOf(unit); kind != kNoClass) seen[kind] = true;
    }
    // Each flag adds 0 or 1: "abc123" has two classes and passes, "abcdef" has one and fails, and
    // so does "abc@@@", since "@" has no class.
    return seen[kDigit] + seen[kLetter] + seen[kSymbol] >= 2;
}

bool InputPasswordViewController::checkTextisNullOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

bool InputPasswordViewController::textFieldShouldChangeCharactersInRange(UITextField&, NSRange range,
                                                                        const std::string& string) {
    // The limit looks at where the edit starts: positions 0 to 18 are accepted and 19 is refused,
    // so typing at the end stops at 19 units.
    return !isRefusedKey(string) && range.location < kTypingLimit;
}

bool InputPasswordViewController::textFieldShouldReturn(UITextField& textField) {
    textField.resignFirstResponder();
    checkPassword();
    return true;
}

}  // namespace velora::app
