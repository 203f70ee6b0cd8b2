#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/uikit/ProgressHUD.h"
#include "Classes/uikit/SubstitutableDetailViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::app {

class CrashLogUpload;
class NewUserGuideViewController;

// The home screen, the first detail page of the split view: each time it is
// about to show, it decides between the first-run guide, an offline restore
// of the remembered session, the signed-in start and the sign-in screen.
// It also holds a re-sign-in of its own, which nothing starts: the master
// list's is the live one. Main thread.
class PhotoViewController : public UIViewController,
                            public SubstitutableDetailViewController,
                            public LoginRequestDelegate,
                            public UIAlertViewDelegate {
public:
    static constexpr const char* kNibName = "PhotoView";
    static constexpr const char* kFirstRunKey = "isFirstNewUserForVelora";
    static constexpr double kRecommendDelay = 3.5;
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr int kSignInAgainAlertTag = 555;
    static constexpr const char* kSignInAgainTitle = "提示";
    static constexpr const char* kSignInAgainMessage = "无法正常登录，是否要重新登录";
    static constexpr const char* kKeepBrowsingTitle = "继续浏览";
    static constexpr const char* kSignInAgainButton = "重新登录";

    explicit PhotoViewController(std::optional<std::string> nibName);

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    // The decision; the base class is not called.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void showRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;
    void invalidateRootPopoverButtonItem(const std::shared_ptr<UIBarButtonItem>& item) override;

    // The signed-in user's three sync folders, those missing.
    void creatSynDir();
    // Lets the recommendation prompt decide whether it is due.
    void displayRecommend();

    // Offers the crash log of an earlier run for upload; nothing calls it:
    // the master list's offer is the live one.
    void debugfileAtPhoto();

    // The screen's own re-sign-in with the session's account and password.
    void loginAgain();
    void updataLoginValue(int type, int status) override;
    void loginSuccess();
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;

    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<NewUserGuideViewController>& newUser() const { return newUser_; }
    const std::shared_ptr<ProgressHUD>& progressHUD() const { return progressHUD_; }
    bool isFirstAppear() const { return isFirstAppear_; }
    int loginCount() const { return loginCount_; }

private:
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<NewUserGuideViewController> newUser_;
    std::shared_ptr<ProgressHUD> progressHUD_;
    std::shared_ptr<LoginRequest> login_;
    std::shared_ptr<CrashLogUpload> crashLog_;
    bool isFirstAppear_ = false;
    int loginCount_ = 0;

    bool presentFirstRunGuide();
    bool restoreOffline();
    bool startSignedIn();
    void presentSignIn();
    // Modal over the split view, in a navigation controller, not animated.
    void presentFromSplitView(const std::shared_ptr<UIViewController>& screen);
    void retrySignIn();
};

}  // namespace velora::app
