/*
 * Builds the sign-in form in code and takes one attempt from the fields to the signed-in session.
 * The form is refilled from the saved settings at each appearance, and an attempt then starts by
 * itself or from a tap, both through userLogin. That hands the number and password to a single
 * LoginRequest, whose replies come back through updataLoginValue and the picture-code methods. A
 * good token reply leads to signedIn, which stores the user before loginSuccess closes the screen.
 * progressHUD_ covers the form during a request, and the methods that open or close the code panel
 * must keep it in step.
 */
#include "Classes/shell/signin/UserLoginViewController.h"

#include <cstdlib>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/signin/LoginForMessageController.h"
#include "Classes/shell/signin/RetrievePasswordViewController.h"
#include "Classes/shell/signin/SignInHooks.h"
#include "Classes/shell/signin/UserRegisterViewController.h"
#include "Classes/uikit/UIColorExtend.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/UIScreen.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

// The first three are reply types and the next two are statuses, matching the two arguments of
// updataLoginValue. 1000 and 404 together, for example, mean that the portal sign-in found no such
// account.
constexpr int kPortalSignIn = 1000;
constexpr int kTokenReply = 1010;
constexpr int kDiskSizeReply = 6000;
constexpr int kSignInFailedStatus = -1;
constexpr int kNoSuchAccount = 404;
constexpr const char* kLaunchEvent = "30300032";

// Frames from here to the register button are in bgView_'s coordinates, so the whole form moves
// when that one view does. They are fixed points that match the background picture and don't adapt
// to another screen size.
constexpr CGRect kUserNameFrame{{573, 305}, {295, 40}};
constexpr CGRect kPasswordFrame{{573, 365}, {295, 40}};
constexpr CGRect kRadioFrame{{580, 475}, {34, 34}};
constexpr CGRect kRememberLabelFrame{{617, 475}, {140, 30}};
constexpr CGRect kTipFrame{{571, 282}, {180, 30}};
constexpr CGRect kRecoveryFrame{{750, 475}, {140, 40}};
constexpr CGRect kSignInFrame{{574, 419}, {140, 42}};
constexpr CGRect kRegisterFrame{{733, 419}, {140, 42}};
constexpr CGRect kNarrowSheetFrame{{380, 120}, {320, 460}};
// Relative to the button that holds the label, hence the zero origin.
constexpr CGRect kButtonLabelFrame{{0, 0}, {140, 40}};
constexpr int kBackgroundCap = 5;
constexpr CGFloat kPasswordFontSize = 16;
constexpr CGFloat kSignInButtonFontSize = 24;
constexpr const char* kRememberTextColour = "696061";

// The program's own sign-in (VELORA_PASSWORD): made once in the process, so
// that signing out leads to the sign-in screen and not straight back in.
struct SuppliedSignIn {
    // Empty when no account was given; fillSuppliedSignIn then falls back to the configured
    // number.
    std::optional<std::string> account;
    bool made = false;
};

// One record for the whole process, built at first use. It can't be a member of the screen,
// because a new screen after signing out would start with made false and sign in again.
SuppliedSignIn& suppliedSignIn() {
    static SuppliedSignIn supplied;
    return supplied;
}

AppContextManagement& signInSession() { return AppContextManagement::shareAppContextManagement(); }

}  // namespace

UserLoginViewController::UserLoginViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {}

// The keyboard observer holds a bare this, so it must be gone before the object is. The request is
// created on first use and may not exist if nobody tried to sign in; where it does, it is told to
// forget this delegate.
UserLoginViewController::~UserLoginViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (login_) login_->setLoginDelegate({});
}

// Also clears made, so the next screen to appear signs in by itself again, even if an earlier one
// has already done so.
void UserLoginViewController::setSignInAccount(std::optional<std::string> account) {
    suppliedSignIn() = {std::move(account), false};
}

// The form fills the application's frame, below the status bar.
void UserLoginViewController::loadView() {
    // Only the size of the application frame is used. Its origin may lie below the status bar, and
    // the views here start at zero in their parent.
    const CGRect screen{{0, 0}, UIScreen::mainScreen().applicationFrame().size};
    auto root = std::make_shared<UIView>(screen);
    root->setBackgroundColor(UIColor::clearColor());
    setView(root);

    bgView_ = std::make_shared<UIView>(screen);
    // Taken before anything can move the form. Both the raised and the lowered position are worked
    // out from this point, so it must not be read again later.
    restingCentre_ = bgView_->center();
    auto background = std::make_shared<UIImageView>(screen);
    if (UIImageRef picture = UIImage::imageNamed("bgLogin.png")) {
        // The caps keep a 5-point edge unstretched while the middle fills the screen. Without the
        // picture the form still works, on an empty background.
        background->setImage(picture->stretchableImageWithLeftCapWidth(kBackgroundCap, kBackgroundCap));
    }
    bgView_->addSubview(background);
    root->addSubview(bgView_);

    userNameField_ = makeField(kUserNameFrame, "Tolvan账号（目前仅支持手机号）", UIReturnKeyType::Next);
    userPassWord_ = makeField(kPasswordFrame, "登录密码", UIReturnKeyType::Done);
    userPassWord_->setSecureTextEntry(true);
    userPassWord_->setFont(UIFont::systemFontOfSize(kPasswordFontSize));
    addRememberControls();

    tipLabel_ = std::make_shared<UILabel>(kTipFrame);
    tipLabel_->setTextColor(UIColor::redColor());
    tipLabel_->setBackgroundColor(UIColor::clearColor());
    tipLabel_->setHidden(true);
    bgView_->addSubview(tipLabel_);

    auto recovery = addButton(kRecoveryFrame, &UserLoginViewController::setPassWord);
    recovery->setTitle("找回密码");
    recovery->setTitleColor(UIColor::blackColor());
    recovery->setBackgroundColor(UIColor::clearColor());
    addTitledButton(kSignInFrame, "LoginTolvan_btBg", "登录", &UserLoginViewController::userLogin);
    addButton(kSmsSignInFrame, &UserLoginViewController::testLogin);
    addTitledButton(kRegisterFrame, "LoginTolvan_regestBg", "注册", &UserLoginViewController::userReg);

    progressHUD_ = std::make_shared<ProgressHUD>(screen);
    progressHUD_->setCenter(root->center());
    progressHUD_->setLabelText(kLoadingText);
    progressHUD_->setBackgroundColor(UIColor::clearColor());
    // Added to the root and not to bgView_, so the overlay stays in place when the form rises for
    // the keyboard. Being added last, it also lies above the form.
    root->addSubview(progressHUD_);
}

std::shared_ptr<UITextField> UserLoginViewController::makeField(CGRect frame, const char* placeholder,
                                                                UIReturnKeyType returnKey) {
    auto field = std::make_shared<UITextField>(frame);
    field->setPlaceholder(placeholder);
    field->setBorderStyle(UITextBorderStyle::None);
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    field->setReturnKeyType(returnKey);
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    // shared_from_this needs a shared_ptr that already owns the screen, which is why the controls
    // are made in loadView and not in the constructor.
    field->setDelegate(std::static_pointer_cast<UserLoginViewController>(shared_from_this()));
    bgView_->addSubview(field);
    return field;
}

void UserLoginViewController::addRememberControls() {
    remberBtn_ = addButton(kRadioFrame, &UserLoginViewController::remberLogin);
    remberBtn_->setImage(UIImage::imageNamed("inputRadio"));
    auto label = std::make_shared<UILabel>(kRememberLabelFrame);
    label->setText("下次自动登录");
    label->setTextColor(UIColorExtend::getColor(kRememberTextColour));
    label->setBackgroundColor(UIColor::clearColor());
    bgView_->addSubview(label);
}

// The action is a member function pointer, called on the screen only if it still exists. The
// screen owns the button through its view, so a strong pointer in the handler would form a cycle
// and neither would be freed.
std::shared_ptr<UIButton> UserLoginViewController::addButton(CGRect frame, void (UserLoginViewController::*action)()) {
    auto button = std::make_shared<UIButton>(frame);
    std::weak_ptr<UserLoginViewController> weakSelf = std::static_pointer_cast<UserLoginViewController>(shared_from_this());
    button->addTarget(weakSelf, [weakSelf, action](UIControl&) {
        if (auto self = weakSelf.lock()) ((*self).*action)();
    });
    bgView_->addSubview(button);
    return button;
}

void UserLoginViewController::addTitledButton(CGRect frame, const char* background, const char* title,
                                              void (UserLoginViewController::*action)()) {
    auto button = addButton(frame, action);
    button->setBackgroundImage(UIImage::imageNamed(background));
    auto label = std::make_shared<UILabel>(kButtonLabelFrame);
    label->setText(title);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(kSignInButtonFontSize));
    label->setTextAlignment(UITextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    // The label covers nearly the whole button, 140 by 40 of 140 by 42, so it must let taps
    // through to the button beneath.
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
}

void UserLoginViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    NDRecordStatistics::eventStatisticsEnd(kLaunchEvent, signInSession().userID(), true);
}

void UserLoginViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    signInSession().setLoginWay(0);
    SignInHooks::signInShowing();
    settingSpaceAnimateFlag = false;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    // Observed while shown only, so a screen that has gone hears nothing.
    NotificationCenter::defaultCenter().removeObserver(this, UIKeyboard::kWillHideNotification);
    NotificationCenter::defaultCenter().addObserver(this, UIKeyboard::kWillHideNotification, nullptr,
                                                    [this](const Notification&) { keyBoardDone(); });
}

// Runs at every appearance, also on the way back from a pushed screen. The form is filled first
// because both automatic sign-ins read the fields. The supplied account takes precedence and
// overwrites the remembered one; otherwise the remembered choice, a number and a password are all
// needed.
void UserLoginViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    fillForm();
    Common::sharedManager().isUpload();
    if (fillSuppliedSignIn()) {
        userLogin();
    } else if (remember_ && !userNameField_->text().empty() && !userPassWord_->text().empty()) {
        userLogin();
    }
}

void UserLoginViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    NotificationCenter::defaultCenter().removeObserver(this, UIKeyboard::kWillHideNotification);
}

bool UserLoginViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft || orientation == UIInterfaceOrientation::LandscapeRight;
}

// The remembered number, and its password from the keychain whether or not
// "下次自动登录" was on.
void UserLoginViewController::fillForm() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    remember_ = defaults.boolForKey(Common::kAutoLoginKey);
    showRadio();
    const Value userName = defaults.stringForKey(Common::kUserNameKey);
    const std::string number = userName.isString() ? userName.string() : std::string();
    userNameField_->setText(number);
    // The keychain entry is found by the number, so without a number there is nothing to look up.
    // A number with no saved password leaves the field empty, which also stops the automatic
    // sign-in.
    userPassWord_->setText(number.empty() ? std::string() : RememberedPassword::read(number).value_or(""));
}

// The account and password the program was started with, once.
bool UserLoginViewController::fillSuppliedSignIn() {
    const char* password = std::getenv(kPasswordVariable);
    SuppliedSignIn& supplied = suppliedSignIn();
    // A missing variable returns before made is set, so the one attempt isn't used up.
    if (!password || supplied.made) return false;
    // Set before the outcome is known: a supplied sign-in that fails is not repeated when the
    // screen appears again.
    supplied.made = true;
    // Falls back in order: the given account, then the configured number, then an empty string.
    // With an empty string userLogin shows the empty-fields warning and sends nothing.
    userNameField_->setText(supplied.account.value_or(Config::getInstance().strMobileNumber().value_or("")));
    userPassWord_->setText(password);
    return true;
}

void UserLoginViewController::showRadio() {
    remberBtn_->setImage(UIImage::imageNamed(remember_ ? kRadioOn : kRadioOff));
}

// Changes only the screen's own flag. The choice is saved in signedIn, so a toggle without a
// successful sign-in is lost when fillForm next reads the settings.
void UserLoginViewController::remberLogin() {
    remember_ = !remember_;
    showRadio();
}

void UserLoginViewController::changeTextFiled() { userPassWord_->becomeFirstResponder(); }

void UserLoginViewController::testLogin() {
    navigationController()->pushViewController(std::make_shared<LoginForMessageController>(), false);
}

void UserLoginViewController::setPassWord() { presentNarrowSheet(std::make_shared<RetrievePasswordViewController>()); }

void UserLoginViewController::userReg() { presentNarrowSheet(std::make_shared<UserRegisterViewController>()); }

void UserLoginViewController::presentNarrowSheet(std::shared_ptr<UIViewController> root) {
    auto sheet = std::make_shared<UINavigationController>(std::move(root));
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    presentViewController(sheet, true);
    // The sheet has a superview only once it is presented, so the frame is set after the call and
    // not before. If there is still none, the sheet keeps its standard size.
    if (auto frame = sheet->view()->superview()) frame->setFrame(kNarrowSheetFrame);
}

// The fields are told apart by address. Return in the number field moves on to the password, and
// return in the password field signs in just as the button does.
bool UserLoginViewController::textFieldShouldReturn(UITextField& textField) {
    if (&textField == userNameField_.get()) changeTextFiled();
    if (&textField == userPassWord_.get()) userLogin();
    return true;
}

void UserLoginViewController::textFieldDidBeginEditing(UITextField&) {
    // Measured from the resting centre and not from the current one, so going from one field to
    // the other doesn't raise the form twice. With a resting y of 384 the target is 280 for both
    // fields; the password field's lower edge goes from 405 to 301.
    moveForm({restingCentre_.x, restingCentre_.y - kFormRaise});
}

void UserLoginViewController::keyBoardDone() { moveForm(restingCentre_); }

// The centre set between begin and commit is animated; set outside them it would jump.
void UserLoginViewController::moveForm(CGPoint centre) {
    UIView::beginAnimations("Curl");
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(kFormMoveDuration);
    bgView_->setCenter(centre);
    UIView::commitAnimations();
}

// Creates the request at first use and then keeps it. The picture code must go to the same request
// that began the sign-in, so callers use this and never create their own.
LoginRequest& UserLoginViewController::loginRequest() {
    if (!login_) {
        login_ = LoginRequest::create();
        login_->setLoginDelegate(std::static_pointer_cast<UserLoginViewController>(shared_from_this()));
    }
    return *login_;
}

// Checks the network and then the fields before the overlay goes up, so the early returns have
// nothing to hide. After that the overlay stays until a reply arrives or the code panel opens.
void UserLoginViewController::userLogin() {
    if (!UpDownloaderCommon::hasNetWork()) {
        showAlert(kAlertTitle, kNoNetworkMessage);
        return;
    }
    tipLabel_->setText("");
    if (userNameField_->text().empty() || userPassWord_->text().empty()) {
        showAlert(kWarningTitle, kEmptyFieldsMessage);
        return;
    }
    progressHUD_->show(true);
    // Giving up focus closes the keyboard, and its notification brings the form back down through
    // keyBoardDone.
    userNameField_->resignFirstResponder();
    userPassWord_->resignFirstResponder();
    loginRequest().testLogin(userNameField_->text(), userPassWord_->text());
}

// The chain has shown its own alerts (busy, 400, 401, a failed registration,
// the recovery hint); every outcome but success ends the overlay.
void UserLoginViewController::updataLoginValue(int type, int status) {
    // Released whatever the status is, or a failed disk-size reply would keep the screen alive for
    // good.
    if (type == kDiskSizeReply) awaitingDiskSize_.reset();
    // The order of the tests matters: busy and -1 are handled for every type before the type is
    // looked at. So 1010 with 0 signs in, 1010 with 500 only hides the overlay in the last branch,
    // and 1000 with 404 also shows an alert.
    if (status == kServerBusy) {
        progressHUD_->hide(true);
    } else if (status == kSignInFailedStatus) {
        progressHUD_->hide(true);
        showAlert(kAlertTitle, kFailedMessage);
    } else if (type == kDiskSizeReply) {
        // The start-up ran at the token reply already.
    } else if (type == kTokenReply && status == 0) {
        signedIn();
    } else if (type == kPortalSignIn) {
        progressHUD_->hide(true);
        if (status == kNoSuchAccount) showAlert(kAlertTitle, kNoAccountMessage);
    } else if (status != 0) {
        progressHUD_->hide(true);
    }
}

// The remembered sign-in is written first, so the cached photo list read
// next is the one of the number signing in, not of the previous user.
void UserLoginViewController::signedIn() {
    const std::string number = userNameField_->text();
    const std::string password = userPassWord_->text();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Written as the strings "1" and "0"; fillForm reads them back with boolForKey.
    defaults.setObject(Value(remember_ ? "1" : "0"), Common::kAutoLoginKey);
    defaults.setObject(Value(number), Common::kUserNameKey);
    defaults.synchronize();
    RememberedPassword::save(number, password);
    signInSession().setCachPicArray(Common::sharedManager().readPic());
    signInSession().setGuestUser("");
    signInSession().setUserID(number);
    signInSession().setPassWord(password);
    // Set before the request goes out. If it were set afterwards, a reply delivered during the
    // call would find nothing to release, and the screen would then hold itself.
    awaitingDiskSize_ = std::static_pointer_cast<UserLoginViewController>(shared_from_this());
    loginRequest().getUserDiskInfoByUserID(number);
    loginSuccess();
    tipLabel_->setText("");
}

void UserLoginViewController::loginSuccess() {
    ++loginSuccessCount_;
    if (progressHUD_) progressHUD_->hide(true);
    SignInHooks::signedIn();
    Common::readPhotoURL();
    dismissViewControllerAnimated(true);
    // The screen goes with its presentation; the backup start keeps it.
    RunLoop::main().performAfter(seconds(kBackupDelay), [self = shared_from_this()] {
        std::static_pointer_cast<UserLoginViewController>(self)->startBackup();
    });
}

void UserLoginViewController::startBackup() {
    // All three conditions are read when the delay ends, not at sign-in, so a change in between
    // counts.
    if (BackupSettings::isOn() && UpDownloaderCommon::isHaveNetWork() && UpDownloaderCommon::allowUploadBackup()) {
        Common::sharedManager().startBackupOperation();
    }
}

// A panel asked for while one shows replaces it.
void UserLoginViewController::showVerificationView() { openVerificationView(); }

// The panel spins on its own; the overlay would cover it and take its taps.
void UserLoginViewController::openVerificationView() {
    progressHUD_->hide(true);
    if (verifView_) verifView_->removeFromSuperview();
    verifView_ = VerificationCodeView::create(view()->bounds());
    verifView_->setM_delegate(std::static_pointer_cast<UserLoginViewController>(shared_from_this()));
    // Below the overlay, so that the overlay raised by VerifiCode covers the panel while a code is
    // checked.
    view()->insertSubviewBelowSubview(verifView_, progressHUD_);
}

void UserLoginViewController::getPicVerificationImag(const std::optional<Bytes>& picture) {
    // The superview is tested as well as the pointer, because closeCurrent takes the panel off the
    // screen but leaves verifView_ set. Such a panel is replaced by a new one before the picture
    // is put in.
    if (!verifView_ || !verifView_->superview()) openVerificationView();
    verifView_->setloginVerificationImage(picture);
}

// A wrong code, or a server that asks for a picture with 420 at once: the
// panel shows (opened if need be) with its spinner until the new picture.
void UserLoginViewController::showLoading() {
    progressHUD_->setHidden(true);
    if (!verifView_ || !verifView_->superview()) openVerificationView();
    verifView_->verifiCodeTextField()->setText("");
    verifView_->indicator()->startAnimating();
}

void UserLoginViewController::hidVerificationView() {
    progressHUD_->hide(true);
    if (verifView_) verifView_->removeFromSuperview();
    verifView_ = nullptr;
}

void UserLoginViewController::VerifiCode(const std::string& code) {
    // Undoes the setHidden(true) of showLoading; show alone is not relied on to make a hidden
    // overlay visible.
    progressHUD_->setHidden(false);
    progressHUD_->show(true);
    loginRequest().verifyPicCode(code);
}

void UserLoginViewController::closeCurrent() {
    progressHUD_->hide(true);
    // Called from the panel's cancel button, so a panel exists here. The pointer is kept, and the
    // missing superview marks it as closed.
    verifView_->removeFromSuperview();
}

void UserLoginViewController::showAlert(const char* title, const char* message) {
    // The empty delegate means that nothing follows from the button; callers must not wait for an
    // answer.
    std::make_shared<UIAlertView>(title, message, std::weak_ptr<UIAlertViewDelegate>(), kOkTitle,
                                  std::vector<std::string>{})
        ->show();
}

}  // namespace velora::app
