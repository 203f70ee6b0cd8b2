#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/shell/signin/VerificationCodeView.h"
#include "Classes/shell/signin/VerificationCodeViewDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextFieldDelegate.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

// The password sign-in screen: a mobile number, a hidden password and the
// "下次自动登录" choice, handed to the sign-in chain; the picture-code panel
// when the portal wants one; after the service token the remembered sign-in
// and the application's start-up. The password is remembered only in the
// keychain (RememberedPassword), under the number, at every success; it
// fills the form again and drives the automatic sign-in. While
// VELORA_PASSWORD is set the first of these screens in the process signs
// in on its own with the account given by the program (else the configured
// number) and that password. No overlay outlives its request: every failing outcome hides it.
// Main thread.
class UserLoginViewController : public UIViewController,
                                public UITextFieldDelegate,
                                public LoginRequestDelegate,
                                public VerificationCodeViewDelegate {
public:
    static constexpr const char* kNibName = "UserLoginViewController";
    static constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
    static constexpr double kBackupDelay = 0.3;
    static constexpr double kFormMoveDuration = 0.25;
    // How far the form rises while a field is edited, above the keyboard.
    static constexpr CGFloat kFormRaise = 104;
    // The SMS sign-in's button: no title, over the background picture's words.
    static constexpr CGRect kSmsSignInFrame{{738, 220}, {147, 45}};
    static constexpr const char* kRadioOff = "inputRadio.png";
    static constexpr const char* kRadioOn = "inputRadionOn.png";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kWarningTitle = "警告";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kFailedMessage = "登录失败";
    static constexpr const char* kNoAccountMessage = "账号不存在";
    static constexpr const char* kEmptyFieldsMessage = "用户名或密码不能为空！";
    static constexpr const char* kNoNetworkMessage = "无法连接到网络，请检查您的网路状态!";

    explicit UserLoginViewController(std::optional<std::string> nibName);
    ~UserLoginViewController() override;

    // The account of the VELORA_PASSWORD sign-in, when the program was given
    // one; that sign-in is made once, on the first screen that appears after.
    static void setSignInAccount(std::optional<std::string> account);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Fills the form and may sign in on its own.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void userLogin();
    void remberLogin();
    void changeTextFiled();
    // SMS sign-in, pushed; password recovery and registration, each on a
    // narrow form sheet of its own.
    void testLogin();
    void setPassWord();
    void userReg();
    void keyBoardDone();

    void textFieldDidBeginEditing(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;

    void updataLoginValue(int type, int status) override;
    void showVerificationView() override;
    void getPicVerificationImag(const std::optional<Bytes>& picture) override;
    void showLoading() override;
    void hidVerificationView() override;
    bool respondsToShowLoading() const override { return true; }
    bool respondsToShowVerificationView() const override { return true; }
    bool respondsToHidVerificationView() const override { return true; }
    bool respondsToGetPicVerificationImag() const override { return true; }

    void VerifiCode(const std::string& code) override;
    void closeCurrent() override;

    // The start-up after a sign-in: session online, queues and uploaded
    // photos of the user loaded, the sign-in closed, the backup started.
    void loginSuccess();
    // Starts the photo backup when it is on and the network allows it.
    void startBackup();

    const std::shared_ptr<UITextField>& userNameField() const { return userNameField_; }
    const std::shared_ptr<UITextField>& userPassWord() const { return userPassWord_; }
    const std::shared_ptr<UIButton>& remberBtn() const { return remberBtn_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    const std::shared_ptr<UIView>& bgView() const { return bgView_; }
    const std::shared_ptr<VerificationCodeView>& verifView() const { return verifView_; }
    bool remember() const { return remember_; }
    int loginSuccessCount() const { return loginSuccessCount_; }

private:
    std::shared_ptr<UITextField> userNameField_;
    std::shared_ptr<UITextField> userPassWord_;
    std::shared_ptr<UIButton> remberBtn_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<UIView> bgView_;
    std::shared_ptr<UILabel> tipLabel_;
    std::shared_ptr<VerificationCodeView> verifView_;
    std::shared_ptr<LoginRequest> login_;
    // The screen goes soon after it closes, but the disk size asked for at
    // the sign-in must still be stored when its reply comes: kept till then.
    std::shared_ptr<UserLoginViewController> awaitingDiskSize_;
    CGPoint restingCentre_;
    bool remember_ = false;
    int loginSuccessCount_ = 0;

    std::shared_ptr<UITextField> makeField(CGRect frame, const char* placeholder, UIReturnKeyType returnKey);
    std::shared_ptr<UIButton> addButton(CGRect frame, void (UserLoginViewController::*action)());
    void addTitledButton(CGRect frame, const char* background, const char* title,
                         void (UserLoginViewController::*action)());
    void addRememberControls();
    void fillForm();
    bool fillSuppliedSignIn();
    void showRadio();
    LoginRequest& loginRequest();
    void signedIn();
    void openVerificationView();
    void moveForm(CGPoint centre);
    void presentNarrowSheet(std::shared_ptr<UIViewController> root);
    static void showAlert(const char* title, const char* message);
};

}  // namespace velora::app
