#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/signin/SmsSheetViewController.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The new password of the SMS recovery: a secure field whose text, once it
// keeps the password rules, becomes the body of a text message to the
// messaging product's password service, sent by the user from the
// composer. The password is kept nowhere else. Main thread.
class InputPasswordViewController : public SmsSheetViewController, public UITextFieldDelegate {
public:
    static constexpr const char* kNibName = "InputPasswordViewController";
    static constexpr const char* kTitle = "短信找回";
    static constexpr const char* kBadPasswordMessage = "您输入的密码不符合规范，\n请重新输入!";
    static constexpr int kNoticeTag = 105;
    static constexpr std::size_t kShortestPassword = 6;
    static constexpr std::size_t kTypingLimit = 19;

    InputPasswordViewController() : SmsSheetViewController(kNibName, kNoticeTag) {}

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    void showSMSPicker();
    void checkPassword();
    bool checkInputPwd() const;
    // At least six UTF-16 units with characters of two of the classes
    // digits, ASCII letters and ASCII punctuation other than "@" and "~".
    static bool keepsPasswordRules(const std::string& password);
    static bool checkTextisNullOrEmpty(const std::optional<std::string>& text);

    bool textFieldShouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                const std::string& string) override;
    bool textFieldShouldReturn(UITextField& textField) override;

    const std::shared_ptr<UITextField>& passwordTxfield() const { return passwordTxfield_; }

private:
    std::shared_ptr<UITextField> passwordTxfield_;
};

}  // namespace velora::app
