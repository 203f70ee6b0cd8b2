/*
 * Checks what is typed on the SMS sign-in form and passes it on to a delegate. A tap on the code
 * button goes through the number tests and the network test, then starts the countdown and calls
 * getMessageCode; a tap on sign-in tests two lengths and calls getUserName. The countdown keeps
 * that button disabled until time_ reaches 0. Editing and the keyboard's hiding share
 * restingCentre_, which is set only while the form is raised. Forms must come from initWithFrame,
 * because the constructor alone makes no fields, buttons or observer.
 */
#include "Classes/shell/signin/LoginForMessageView.h"

#include <utility>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "formats/regex/RXRegexAdditions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/text/UIKeyboard.h"

namespace velora::app {

namespace {

constexpr const char* kSmsAlertTitle = "提示";
constexpr const char* kSmsAlertButton = "确定";
constexpr const char* kMoveAnimation = "Curl";
constexpr const char* kNumberPlaceholder = "请输入手机号（仅支持Kelvara用户）";
constexpr const char* kCodePlaceholder = "请输入动态密码";
constexpr const char* kSignInTitle = "登  录";
constexpr int kImageCaps = 5;
constexpr CGFloat kFieldFontSize = 17;

std::shared_ptr<UITextField> makeField(CGRect frame, const char* placeholder) {
    auto field = std::make_shared<UITextField>(frame);
    field->setPlaceholder(placeholder);
    field->setBorderStyle(UITextBorderStyle::None);
    field->setAutocapitalizationType(UITextAutocapitalizationType::None);
    field->setFont(UIFont::systemFontOfSize(kFieldFontSize));
    field->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    return field;
}

// A null background leaves the button without a picture, which is how the return area stays
// see-through.
std::shared_ptr<UIButton> makeButton(CGRect frame, const char* background) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    if (background) button->setBackgroundImage(UIImage::imageNamed(background));
    return button;
}

}  // namespace

// The building waits until make_shared has returned, because the steps take weak or shared
// pointers to the form and these do not exist inside a constructor. The background goes in first
// so that the fields and buttons lie above it.
std::shared_ptr<LoginForMessageView> LoginForMessageView::initWithFrame(CGRect frame) {
    auto form = std::make_shared<LoginForMessageView>(frame);
    form->buildBackground();
    form->buildFields();
    form->buildButtons();
    form->observeKeyboard();
    return form;
}

// The run loop and the notification centre can outlive the form, so both registrations are taken
// back here. stopCountdown() accepts that no countdown is running.
LoginForMessageView::~LoginForMessageView() {
    NotificationCenter::defaultCenter().removeObserver(this);
    stopCountdown();
}

void LoginForMessageView::observeKeyboard() {
    // The observer is registered under this, the same key the destructor removes. The closure
    // holds the form weakly, so the registration does not keep it alive.
    NotificationCenter::defaultCenter().addObserver(
        this, UIKeyboard::kWillHideNotification, nullptr,
        [weak = std::weak_ptr<UIView>(weak_from_this())](const Notification&) {
            if (auto form = std::static_pointer_cast<LoginForMessageView>(weak.lock())) form->keyBoardDone();
        });
}

void LoginForMessageView::buildBackground() {
    const UIImageRef picture = UIImage::imageNamed("LoginMessage_bg.png");
    auto background = std::make_shared<UIImageView>(bounds());
    // The five-point caps keep the picture's left and top edges unstretched. A picture that fails
    // to load gives a null image instead of a call through a null pointer.
    background->setImage(picture ? picture->stretchableImageWithLeftCapWidth(kImageCaps, kImageCaps) : nullptr);
    addSubview(background);
}

void LoginForMessageView::buildFields() {
    loginTextField_ = makeField(kNumberFrame, kNumberPlaceholder);
    // The number field starts with the stored user name; when no string is stored it stays empty
    // and shows its placeholder.
    const Value remembered = UserDefaults::standardUserDefaults().stringForKey(Common::kUserNameKey);
    if (remembered.isString()) loginTextField_->setText(remembered.string());
    messageCodeTextf_ = makeField(kCodeFrame, kCodePlaceholder);
    messageCodeTextf_->setSecureTextEntry(true);
    // The flag is read once, while the form is being built; a later change of it does not reach
    // the field by itself.
    messageCodeTextf_->setUserInteractionEnabled(AppContextManagement::shareAppContextManagement().isFirstLoginMesg());
    const auto self = std::dynamic_pointer_cast<LoginForMessageView>(shared_from_this());
    loginTextField_->setDelegate(self);
    messageCodeTextf_->setDelegate(self);
    addSubview(loginTextField_);
    addSubview(messageCodeTextf_);
}

void LoginForMessageView::buildButtons() {
    // The button closures capture a bare this, and the weak pointer goes with them as the target.
    // A strong pointer in a closure would form a cycle, since the form owns its buttons.
    const std::weak_ptr<void> self = weak_from_this();
    getMessagebtn_ = makeButton(kGetCodeFrame, "LoginMessage_codeBtn_bg.png");
    getMessagebtn_->setTitle(std::string(kGetCodeTitle));
    getMessagebtn_->setTitleColor(UIColor::blackColor());
    getMessagebtn_->titleLabel()->setTextColor(UIColor::whiteColor());
    getMessagebtn_->addTarget(self, [this](UIControl&) { getMessageAction(); });
    addSubview(getMessagebtn_);

    auto signIn = makeButton(kSignInFrame, "LoingMessage_loginBtn_bg.png");
    signIn->setTitle(std::string(kSignInTitle));
    signIn->setTitleColor(UIColor::whiteColor());
    signIn->addTarget(self, [this](UIControl&) { loginAction(); });
    addSubview(signIn);

    auto back = makeButton(kReturnFrame, nullptr);
    back->setTitleColor(UIColor::blueColor());
    back->addTarget(self, [this](UIControl&) { cloudslogin(); });
    addSubview(back);
}

void LoginForMessageView::textFieldDidBeginEditing(UITextField&) {
    // Only the first field records the position. Going from one field to the other calls this
    // again while the form is raised: from a centre of 384 it moves to 280, and the second call
    // gives 280 again, not 176.
    if (!restingCentre_) restingCentre_ = center();
    moveTo({restingCentre_->x, restingCentre_->y - kEditingLift});
}

void LoginForMessageView::keyBoardDone() {
    if (!restingCentre_) return;
    // The exchange empties restingCentre_ as it reads it, so the next edit records afresh and a
    // second hide notification does nothing.
    moveTo(*std::exchange(restingCentre_, std::nullopt));
}

void LoginForMessageView::moveTo(CGPoint centre) {
    // The curve and duration are set before the centre, since they apply to changes made after
    // them and before the commit.
    UIView::beginAnimations(kMoveAnimation);
    UIView::setAnimationCurve(UIViewAnimationCurve::EaseInOut);
    UIView::setAnimationDuration(kMoveDuration);
    setCenter(centre);
    UIView::commitAnimations();
}

std::optional<std::string> LoginForMessageView::numberRefusal(const std::string& number) {
    // Tested before the length, because an empty number would fail that test too and get the less
    // exact message.
    if (number.empty()) return kEmptyNumberMessage;
    if (Text::utf16Length(number) != kNumberLength) return kWrongNumberMessage;
    // The length test has to come first: the pattern's ^ binds only its 13[4-9] branch. A match
    // takes 3 + 8 = 11 characters up to the end, so in an 11-unit text it can only start at the
    // beginning. For example, 13912345678 passes and 13312345678 is refused.
    if (!formats::regex::RXRegexAdditions::isMatchedByRegex(number, kOperatorNumberPattern)) {
        return kForeignNumberMessage;
    }
    return std::nullopt;
}

void LoginForMessageView::getMessageAction() {
    const std::string number = loginTextField_->text();
    // Both refusals return before the countdown starts, so the button stays enabled for another
    // try.
    if (const auto refusal = numberRefusal(number)) {
        alert(*refusal);
        return;
    }
    if (!UpDownloaderCommon::networkAvailable()) {
        std::make_shared<UIAlertView>("", kNoNetworkMessage, std::weak_ptr<UIAlertViewDelegate>(),
                                      std::string(kSmsAlertButton), std::vector<std::string>{})
            ->show();
        return;
    }
    // The countdown starts with the request and does not wait for its answer.
    startCountdown();
    if (auto delegate = login_delegate_.lock()) delegate->getMessageCode(number);
}

void LoginForMessageView::startCountdown() {
    time_ = kCountdownSeconds;
    getMessagebtn_->setEnabled(false);
    getMessagebtn_->setTintColor(UIColor::redColor());
    getMessagebtn_->setTitle(std::to_string(time_));
    // The timer repeats until it is invalidated. Its first tick comes after one second, so the
    // title shows 59 for that long before 58.
    s_time_ = RunLoop::main().addTimer(std::chrono::seconds(1), true,
                                       [weak = std::weak_ptr<UIView>(weak_from_this())](Timer&) {
                                           auto form = std::static_pointer_cast<LoginForMessageView>(weak.lock());
                                           if (form) form->reloadTime();
                                       });
}

void LoginForMessageView::reloadTime() {
    --time_;
    getMessagebtn_->setTitle(std::to_string(time_));
    // Ticks 1 to 58 end here with 58 down to 1 on the button. The 59th brings 0, enables the
    // button with the resend title and drops the timer, after which isCountingDown() is false.
    if (time_ > 0) return;
    getMessagebtn_->setEnabled(true);
    getMessagebtn_->setTitle(std::string(kResendTitle));
    stopCountdown();
}

void LoginForMessageView::stopCountdown() {
    if (s_time_) s_time_->invalidate();
    s_time_ = nullptr;
}

void LoginForMessageView::loginAction() {
    const std::string number = loginTextField_->text();
    const std::string code = messageCodeTextf_->text();
    // Only the lengths are tested here; the operator pattern applies to asking for a code, not to
    // signing in.
    if (Text::utf16Length(number) != kNumberLength) {
        alert(kWrongNumberMessage);
        return;
    }
    if (Text::utf16Length(code) != kCodeLength) {
        alert(kWrongCodeLengthMessage);
        return;
    }
    // Giving up the focus hides the keyboard, whose notification brings the form back down through
    // keyBoardDone().
    loginTextField_->resignFirstResponder();
    messageCodeTextf_->resignFirstResponder();
    if (auto delegate = login_delegate_.lock()) delegate->getUserName(number, code);
}

void LoginForMessageView::cloudslogin() {
    // The navigation controller is held weakly; once it is gone, or if it was never set, the tap
    // does nothing.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

void LoginForMessageView::alert(const std::string& message) {
    Common::showAlertView(kSmsAlertTitle, message, {}, std::string(kSmsAlertButton), std::nullopt);
}

}  // namespace velora::app
