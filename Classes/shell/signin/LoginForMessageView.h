#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/signin/loginMessDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The SMS sign-in form: the number, the one-time password, the button that
// asks for a password with its 59-second resend countdown, the sign-in
// button and the transparent return area over the background's label. It
// tests what is typed before it asks its delegate (not owned) for anything.
// It moves up while a field is edited and back to where it stood when the
// keyboard hides; it observes the keyboard for its whole life. The countdown
// timer holds the form weakly and stops with it. Main thread.
class LoginForMessageView : public UIView, public UITextFieldDelegate {
public:
    static constexpr const char* kGetCodeTitle = "获取动态密码";
    static constexpr const char* kResendTitle = "获取短信码";
    static constexpr const char* kEmptyNumberMessage = "手机号不能为空";
    static constexpr const char* kWrongNumberMessage = "请输入正确的电话号码!";
    static constexpr const char* kForeignNumberMessage = "对不起，获取短信动态密码仅支持Kelvara用户!";
    static constexpr const char* kNoNetworkMessage = "当前网络不可用！";
    static constexpr const char* kWrongCodeLengthMessage = "请输入六位短信码";
    static constexpr const char* kOperatorNumberPattern = "(^13[4-9]|147|15[0-2]|15[7-9]|18[278])[0-9]{8}$";
    static constexpr int kCountdownSeconds = 59;
    static constexpr std::size_t kNumberLength = 11;
    static constexpr std::size_t kCodeLength = 6;
    static constexpr CGRect kNumberFrame{{573, 318}, {300, 40}};
    // Narrower than the code button's left edge, so that no tap on the field
    // reaches the button and no code runs under it.
    static constexpr CGRect kCodeFrame{{573, 375}, {160, 40}};
    static constexpr CGRect kGetCodeFrame{{739, 364}, {126, 42}};
    static constexpr CGRect kSignInFrame{{568, 435}, {300, 50}};
    static constexpr CGRect kReturnFrame{{525, 220}, {200, 45}};
    // How far the form rises while a field is edited: from a centre of 384
    // in a full screen to 280.
    static constexpr CGFloat kEditingLift = 104;
    static constexpr double kMoveDuration = 0.25;

    // Builds the form and starts observing the keyboard.
    static std::shared_ptr<LoginForMessageView> initWithFrame(CGRect frame);
    explicit LoginForMessageView(CGRect frame) : UIView(frame) {}
    ~LoginForMessageView() override;

    void setLogin_delegate(std::weak_ptr<loginMessDelegate> delegate) { login_delegate_ = std::move(delegate); }
    std::shared_ptr<UINavigationController> navigationController() const { return navigationController_.lock(); }
    void setNavigationController(std::weak_ptr<UINavigationController> navigation) {
        navigationController_ = std::move(navigation);
    }
    const std::shared_ptr<UITextField>& loginTextField() const { return loginTextField_; }
    const std::shared_ptr<UITextField>& messageCodeTextf() const { return messageCodeTextf_; }
    const std::shared_ptr<UIButton>& getMessagebtn() const { return getMessagebtn_; }
    int time() const { return time_; }
    bool isCountingDown() const { return s_time_ != nullptr; }

    void getMessageAction();
    void reloadTime();
    void loginAction();
    void cloudslogin();
    void keyBoardDone();

    void textFieldDidBeginEditing(UITextField& textField) override;

private:
    std::weak_ptr<loginMessDelegate> login_delegate_;
    TimerRef s_time_;
    std::shared_ptr<UIButton> getMessagebtn_;
    int time_ = 0;
    std::weak_ptr<UINavigationController> navigationController_;
    std::shared_ptr<UITextField> loginTextField_;
    std::shared_ptr<UITextField> messageCodeTextf_;
    // Where the form stood before a field's editing raised it; none while
    // it rests.
    std::optional<CGPoint> restingCentre_;

    void observeKeyboard();
    void buildBackground();
    void buildFields();
    void buildButtons();
    // The number-test failure of a tap on the code button, or none.
    static std::optional<std::string> numberRefusal(const std::string& number);
    void startCountdown();
    void stopCountdown();
    void moveTo(CGPoint centre);
    static void alert(const std::string& message);
};

}  // namespace velora::app
