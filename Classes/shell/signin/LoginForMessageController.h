#pragma once

#include <memory>
#include <string>

#include "Classes/session/content/SyncDirFileInfoDelegate.h"
#include "Classes/session/content/SyncDirFileInfo_Service.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/shell/signin/LoginForMessageView.h"
#include "Classes/shell/signin/loginMessDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The SMS sign-in screen, pushed by the password sign-in screen: the form
// asks for a one-time password (1015) and signs in with it (1001, then the
// chain's token 1010). After the token it asks for the disk size (6000) and
// the sync folder (2001); the second of the two answers completes the
// sign-in: the session and "userName" take the number, the start-up runs
// and the sign-in's presentation closes. The overlay shows while a request
// runs. Nothing of the one-time password is stored. Main thread.
class LoginForMessageController : public UIViewController,
                                  public loginMessDelegate,
                                  public LoginRequestDelegate,
                                  public SyncDirFileInfoDelegate {
public:
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kNoNetworkMessage = "无法连接到网络，请检查您的网路状态!";
    static constexpr const char* kSentMessage = "发送成功，请查收信息";
    static constexpr const char* kSendFailedMessage = "发送失败";
    static constexpr const char* kSendBrokenMessage = "发送失败,网络异常";
    static constexpr const char* kSignInFailedMessage = "登录失败";

    LoginForMessageController() = default;
    ~LoginForMessageController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void getMessageCode(const std::string& number) override;
    void getUserName(const std::string& number, const std::string& msgCode) override;
    void showAlert();

    void updataLoginValue(int type, int status) override;
    void creatsynDirHandle(const Value& nothing) override;
    void creatsynDirFailHandle(int status) override;
    void loginSuccess();

    const std::shared_ptr<LoginForMessageView>& loginForMessage() const { return loginForMessage_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }

private:
    std::shared_ptr<LoginRequest> loginService_;
    std::string useId_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<LoginForMessageView> loginForMessage_;
    std::unique_ptr<SyncDirFileInfo_Service> syncServ_;
    bool isSevericeFinish_ = false;

    void buildForm();
    void buildOverlay();
    void codeSent(int status);
    void authenticated();
    void reloadCachedPhotos();
    void joinAnswered();
    static void alert(const std::string& message);
};

}  // namespace velora::app
