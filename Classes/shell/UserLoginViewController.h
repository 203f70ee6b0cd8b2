#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/shell/StandInViewController.h"

namespace velora::app {

// The password sign-in screen, until its form comes. While VELORA_PASSWORD
// is set it signs in on its own when it shows: the account given by the
// program (else the configured number) with that password, and on success
// the application's start-up after a sign-in. Without it, only its title.
// Main thread.
class UserLoginViewController : public StandInViewController, public LoginRequestDelegate {
public:
    static constexpr const char* kNibName = "UserLoginViewController";
    static constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
    static constexpr double kBackupDelay = 0.3;
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kFailedMessage = "登录失败";
    static constexpr const char* kNoAccountMessage = "账号不存在";
    static constexpr const char* kOkTitle = "确定";

    explicit UserLoginViewController(std::optional<std::string> nibName);

    // The account of the automatic sign-in, when the program was given one.
    static void setSignInAccount(std::optional<std::string> account);

    // Starts the automatic sign-in, once per screen.
    void viewDidAppear(bool animated) override;

    void updataLoginValue(int type, int status) override;
    // The start-up after a sign-in: session online, queues and uploaded
    // photos of the user loaded, the sign-in closed, the backup started.
    void loginSuccess();
    // Starts the photo backup when it is on and the network allows it.
    void startBackup();

private:
    std::shared_ptr<LoginRequest> login_;
    std::string account_;
    std::string password_;

    void signedIn();
    static void showAlert(const std::string& message);
};

}  // namespace velora::app
