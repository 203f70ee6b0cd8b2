/*
 * Signs the user in with a number and a message code. Requests go out through loginService_ and
 * their answers come back to updataLoginValue as a type and a status. Once the token step is
 * reached, the disk size request and the sync-folder step run side by side, and joinAnswered
 * completes the sign-in on the second of their answers. useId_ carries the number from the request
 * to that point.
 */
#include "Classes/shell/signin/LoginForMessageController.h"

#include "Classes/shell/signin/LandscapeOrientation.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/signin/SignInHooks.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

// The first four are the reply types that updataLoginValue tells apart; the last two are statuses
// of the code request, read in codeSent.
constexpr int kCodeRequest = 1015;
constexpr int kSignIn = 1001;
constexpr int kSmsTokenReply = 1010;
constexpr int kDiskSize = 6000;
constexpr int kSent = 0;
constexpr int kSmsFailedStatus = -1;

AppContextManagement& smsSignInSession() { return AppContextManagement::shareAppContextManagement(); }

}  // namespace

LoginForMessageController::~LoginForMessageController() {
    // The form and the service are shared objects that may outlive this screen, so both are told
    // to forget it.
    if (loginForMessage_) loginForMessage_->setLogin_delegate({});
    if (loginService_) loginService_->setLoginDelegate({});
}

void LoginForMessageController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The form fills the application's frame, below the status bar.
    view()->setFrame({{0, 0}, UIScreen::mainScreen().applicationFrame().size});
    view()->setBackgroundColor(UIColor::clearColor());
    buildForm();
    // Needs the screen to be owned by a shared_ptr already, which is why the delegates are set
    // here and not in a constructor.
    const auto self = std::dynamic_pointer_cast<LoginForMessageController>(shared_from_this());
    loginService_ = LoginRequest::create();
    loginService_->setLoginDelegate(self);
    // Added after the form, so that the overlay lies on top of it.
    buildOverlay();
    syncServ_ = std::make_unique<SyncDirFileInfo_Service>();
    syncServ_->setDelegate_(self);
}

void LoginForMessageController::buildForm() {
    loginForMessage_ = LoginForMessageView::initWithFrame(view()->bounds());
    loginForMessage_->setLogin_delegate(std::dynamic_pointer_cast<LoginForMessageController>(shared_from_this()));
    loginForMessage_->setNavigationController(navigationController());
    view()->addSubview(loginForMessage_);
}

void LoginForMessageController::buildOverlay() {
    progressHUD_ = std::make_shared<ProgressHUD>(UIScreen::mainScreen().applicationFrame());
    progressHUD_->setCenter(view()->center());
    progressHUD_->setLabelText(kLoadingText);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(progressHUD_);
    // The overlay starts hidden; each request shows it.
    progressHUD_->hide(true);
}

void LoginForMessageController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The delegate is cleared before the reference goes, in case the form is still held elsewhere.
    if (loginForMessage_) loginForMessage_->setLogin_delegate({});
    loginForMessage_ = nullptr;
}

void LoginForMessageController::viewWillAppear(bool) {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
        // The form is built before the screen is pushed; its return needs the stack.
        if (loginForMessage_) loginForMessage_->setNavigationController(navigation);
    }
}

bool LoginForMessageController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return isLandscapeOrientation(orientation);
}

void LoginForMessageController::getMessageCode(const std::string& number) {
    if (!UpDownloaderCommon::hasNetWork()) {
        showAlert();
        return;
    }
    progressHUD_->show(true);
    loginService_->getMMSCode(number);
}

void LoginForMessageController::getUserName(const std::string& number, const std::string& msgCode) {
    // The overlay is up before the network test, and showAlert takes it down again when the test
    // fails.
    progressHUD_->show(true);
    if (!UpDownloaderCommon::hasNetWork()) {
        showAlert();
        return;
    }
    loginService_->messLoginAAS(number, msgCode);
    // Replies bring no number with them, so it is kept for authenticated, reloadCachedPhotos and
    // joinAnswered.
    useId_ = number;
    NDRecordStatistics::eventStatisticsBegan(LoginRequest::kSignInEvent);
}

void LoginForMessageController::showAlert() {
    progressHUD_->hide(true);
    std::make_shared<UIAlertView>(kAlertTitle, kNoNetworkMessage, std::weak_ptr<UIAlertViewDelegate>(),
                                  std::string(kOkTitle), std::vector<std::string>{})
        ->show();
}

void LoginForMessageController::updataLoginValue(int type, int status) {
    // Tested ahead of the type, so a busy reply to any request only hides the overlay and shows no
    // alert from here.
    if (status == kServerBusy) {
        progressHUD_->hide(true);
        return;
    }
    switch (type) {
        case kCodeRequest: codeSent(status); break;
        // A reply of this type is handled as a failure whatever its status says.
        case kSignIn:
            progressHUD_->hide(true);
            alert(kSignInFailedMessage);
            break;
        case kSmsTokenReply: authenticated(); break;
        // The status is not looked at: an answer of any kind counts towards the join.
        case kDiskSize: joinAnswered(); break;
        default: break;
    }
}

void LoginForMessageController::codeSent(int status) {
    progressHUD_->hide(true);
    if (status == kSent) {
        // The code field is opened for input once a code has been sent.
        loginForMessage_->messageCodeTextf()->setUserInteractionEnabled(true);
        smsSignInSession().setIsFirstLoginMesg(true);
        alert(kSentMessage);
    } else {
        // Status -1 has its own message; any other status than 0, such as 5, gets the general one.
        alert(status == kSmsFailedStatus ? kSendBrokenMessage : kSendFailedMessage);
    }
}

// The chain tells the authentication step only when it fails, so the photo
// list of the number signing in is loaded once the token step is reached.
void LoginForMessageController::authenticated() {
    reloadCachedPhotos();
    // Neither step waits for the other, and their answers may come in either order.
    loginService_->getUserDiskInfoByUserID(useId_);
    syncServ_->creatsyncDir();
}

void LoginForMessageController::reloadCachedPhotos() {
    // An existing list is refilled in place, so whoever holds it sees the new photos; a new one is
    // made only when the session has none.
    const ArrayRef cached = smsSignInSession().cachPicArray() ? smsSignInSession().cachPicArray() : Array::make();
    // Without this the photos already in the list would stay beside those of the number signing
    // in.
    cached->clear();
    const ArrayRef stored = Common::sharedManager().readPic(useId_);
    for (const Value& photo : *stored) cached->push(photo);
    smsSignInSession().setCachPicArray(cached);
}

void LoginForMessageController::creatsynDirHandle(const Value&) { joinAnswered(); }

// The sync-folder step has ended either way: the sign-in goes on without it.
void LoginForMessageController::creatsynDirFailHandle(int) { joinAnswered(); }

void LoginForMessageController::joinAnswered() {
    // The first answer finds the flag false and only sets it; the second finds it true and
    // finishes. With the disk size first, the sync-folder answer completes the sign-in, and the
    // other way round.
    if (isSevericeFinish_) {
        progressHUD_->hide(true);
        // The session and the stored user name are set before loginSuccess, so the signed-in hook
        // already finds the new account.
        smsSignInSession().setUserID(useId_);
        UserDefaults::standardUserDefaults().setObject(Value(useId_), Common::kUserNameKey);
        loginSuccess();
        // Undoes the hiding of the bar in viewWillAppear for the screens that follow.
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    }
    isSevericeFinish_ = true;
}

void LoginForMessageController::loginSuccess() {
    // The hook runs while the sheet is still up; the dismissal comes after it.
    SignInHooks::signedIn();
    progressHUD_->hide(true);
    // presentingViewController exists from iOS 5 on; earlier systems give the presenter as the
    // parent.
    auto holder = systemVersionIsAtLeast(5) ? presentingViewController() : parentViewController();
    if (holder) holder->dismissViewControllerAnimated(true);
}

void LoginForMessageController::alert(const std::string& message) {
    Common::showAlertView(kAlertTitle, message, {}, std::string(kOkTitle), std::nullopt);
}

}  // namespace velora::app
