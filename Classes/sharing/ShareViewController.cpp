/*
 * Lays out the collage share screen in code and carries a post from the text view to Sina and
 * Tencent. Two flags per service in the session state steer it: the binding (sinaConect, qqConect)
 * and the wish to share (sinaShare, qqShare); beginToShare posts only where both are set.
 * switchChange records the wish or starts a sign-in, whose callbacks then bring flags and switch
 * into line. Post results write the binding back, so a failed post unbinds its service.
 */
#include "Classes/sharing/ShareViewController.h"

#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/sharing/microblog/MicroblogPostOutcome.h"
#include "Classes/sharing/microblog/MicroblogSignInReceiver.h"
#include "Classes/sharing/ShareAlert.h"
#include "Classes/sharing/ShareTextLimit.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "Classes/uikit/UIColorExtend.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

namespace velora::app {

namespace {

constexpr CGRect kBackgroundFrame{{0, 0}, {1024, 698}};
constexpr CGSize kSwitchSize{85, 30};

// An empty colour means white; anything else goes to UIColorExtend as a colour string.
std::shared_ptr<UIView> panel(CGRect frame, const std::string& colour, CGFloat cornerRadius = 0) {
    auto view = std::make_shared<UIView>(frame);
    view->setBackgroundColor(colour.empty() ? UIColor::whiteColor() : UIColorExtend::getColor(colour));
    view->layer().setCornerRadius(cornerRadius);
    return view;
}

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text) {
    auto view = std::make_shared<UILabel>(frame);
    view->setText(text);
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

}  // namespace

ShareViewController::ShareViewController() : ShareViewController(std::nullopt) {}

ShareViewController::ShareViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

ShareViewController::~ShareViewController() {
    // Only the bindings are cleared. A share flag left set posts nothing by itself, because
    // beginToShare asks for the binding as well.
    app().setQqConect(false);
    app().setSinaConect(false);
}

AppContextManagement& ShareViewController::app() { return AppContextManagement::shareAppContextManagement(); }

// Any tag other than Sina's or Tencent's gives the own-microblog switch. The pointers are null
// until viewDidLoad has built the switches.
const std::shared_ptr<UISwitch>& ShareViewController::switchWithTag(int tag) const {
    switch (tag) {
    case kSinaTag:
        return switchBar1_;
    case kTencentTag:
        return switchBar2_;
    default:
        return switchBar_;
    }
}

// --- Loading

void ShareViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The clients come before the views, since a switch can start a sign-in on sinaMicroblog_ as
    // soon as it exists. The delegate is passed weakly, so the client does not keep the screen
    // that owns it alive.
    sinaMicroblog_ = std::make_shared<SinaMicroblog>(MicroblogSettings::kSinaConsumer.key,
                                                     MicroblogSettings::kSinaConsumer.secret,
                                                     MicroblogSettings::shared().microblogSite(),
                                                     self<SinaMicroblogDelegate>());
    // The stored authorization goes into the client just made; the switches are still built in the
    // off position below.
    SinaAuthorizationStore::restore(*sinaMicroblog_);
    tcWeiBoEngine_ = std::make_shared<TMBEngine>(MicroblogSettings::kTencentConsumer.key,
                                                 MicroblogSettings::kTencentConsumer.secret,
                                                 MicroblogSettings::shared().microblogSite());
    tcWeiBoEngine_->setRootViewController(weak_from_this());

    setTitle(kTitle);
    view()->setFrame({{0, 0}, {1024, 700}});
    view()->setBackgroundColor(UIColor::clearColor());
    // Subviews stack in the order they are added, so the background must come first or it would
    // cover the text area and the switches.
    buildBackground();
    buildTextArea();
    setUpBars();
    buildSwitches();
}

void ShareViewController::buildBackground() {
    if (!systemVersionIsAtLeast(5)) return buildOldBackground();
    auto background = std::make_shared<UIImageView>(kBackgroundFrame);
    background->setImage(UIImage::imageNamed(kBackgroundImage));
    view()->addSubview(background);
}

// Before 5.0 the screen draws what the background picture shows.
void ShareViewController::buildOldBackground() {
    // The background starts at 0,0, so these frames share the coordinates of the text view and the
    // switches. The lower panel runs from y 225 to 345 and the lines at 267 and 306 split it into
    // three rows, which hold the switches at 232, 273 and 310.
    auto background = panel(kBackgroundFrame, "E4E8EB");
    background->addSubview(panel({{221, 14}, {545, 180}}, "", 7));
    background->addSubview(panel({{221, 225}, {545, 120}}, "", 7));
    background->addSubview(panel({{222, 267}, {543, 1}}, "DFDFDF"));
    background->addSubview(panel({{222, 306}, {543, 1}}, "DFDFDF"));
    background->addSubview(label({{229, 195}, {70, 30}}, "分享到:"));
    background->addSubview(label({{241, 233}, {80, 30}}, "Kelvara微博"));
    background->addSubview(label({{241, 271}, {80, 30}}, "新浪微博"));
    background->addSubview(label({{242, 307}, {70, 30}}, "腾讯微博"));
    view()->addSubview(background);
}

void ShareViewController::buildTextArea() {
    messText_ = std::make_shared<UITextView>(CGRect{{235, 20}, {525, 170}});
    messText_->setBackgroundColor(UIColor::clearColor());
    // The placeholder is ordinary text in grey, not a property of the view. str_ stays unset,
    // which is how textViewDidBeginEditing knows to start with an empty view, and why the counter
    // starts at 0.
    messText_->setText(kPlaceholder);
    messText_->setTextColor(UIColor::grayColor());
    messText_->setDelegate(self<UITextViewDelegate>());
    view()->addSubview(messText_);

    countlabel_ = label({{700, 165}, {70, 30}}, "0/140");
    countlabel_->setTextColor(UIColor::grayColor());
    countlabel_->setFont(UIFont::systemFontOfSize(14));
    view()->addSubview(countlabel_);
}

void ShareViewController::setUpBars() {
    // The closures capture a bare this and the target is weak, so the screen's own buttons hold no
    // strong reference to it.
    const std::weak_ptr<void> target = weak_from_this();
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        kPublishTitle, UIBarButtonItemStyle::Bordered, target, [this](UIBarButtonItem&) { beginToShare(); }));
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        kBackTitle, UIBarButtonItemStyle::Bordered, target, [this](UIBarButtonItem&) { cancelBack(); }));
}

void ShareViewController::buildSwitches() {
    // Pointers to the members let one loop create all three switches. This array and tags are read
    // with the same index, so their order must agree: a mismatch would make a switch act for
    // another service.
    const std::pair<std::shared_ptr<UISwitch>*, CGFloat> switches[] = {
        {&switchBar_, kOwnMicroblogSwitchY}, {&switchBar1_, kSinaSwitchY}, {&switchBar2_, kTencentSwitchY}};
    const int tags[] = {kOwnMicroblogTag, kSinaTag, kTencentTag};
    for (int i = 0; i < 3; ++i) {
        auto toggle = std::make_shared<UISwitch>(CGRect{{kSwitchX, switches[i].second}, kSwitchSize});
        toggle->setTag(tags[i]);
        toggle->setOn(false);
        toggle->addTarget(
            weak_from_this(), [this](UIControl& sender) { switchChange(static_cast<UISwitch&>(sender)); },
            UIControlEventValueChanged);
        view()->addSubview(toggle);
        *switches[i].first = std::move(toggle);
    }
}

bool ShareViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft ||
           orientation == UIInterfaceOrientation::LandscapeRight;
}

void ShareViewController::cancelBack() {
    // Without a presenter there is nothing to dismiss and the tap has no effect.
    if (auto presenter = presentingViewController()) presenter->dismissModalViewControllerAnimated(true);
}

// --- Text

void ShareViewController::textViewDidBeginEditing(UITextView& textView) {
    textView.setTextColor(UIColor::blackColor());
    // The remembered text replaces whatever the view shows, so the placeholder disappears on first
    // entry and earlier typing comes back later.
    textView.setText(str_.value_or(""));
    if (textView.text() == kPlaceholder) textView.setText("");
}

bool ShareViewController::textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string&) {
    // Only the start of the edit is checked. With 140 units present, typing at the end starts at
    // 140 and is refused, while deleting the last unit starts at 139 and passes. A long paste
    // starting at 100 also passes and is trimmed in textViewDidChange.
    return range.location < ShareTextLimit::kMaximum;
}

void ShareViewController::textViewDidChange(UITextView& textView) {
    // Trimming precedes the counter and str_, so both see the shortened text: 150 units of plain
    // letters become 140 and the counter reads "140/140".
    if (ShareTextLimit::length(textView.text()) > ShareTextLimit::kMaximum) {
        textView.setText(ShareTextLimit::cut(textView.text()));
    }
    countlabel_->setText(ShareTextLimit::counterText(textView.text()));
    str_ = textView.text();
}

void ShareViewController::textViewDidEndEditing(UITextView& textView) {
    // Only an empty view gets the placeholder back. str_ is left alone, so the placeholder is
    // never remembered as typed text.
    if (!textView.text().empty()) return;
    textView.setText(kPlaceholder);
    textView.setTextColor(UIColor::grayColor());
}

// --- Switches

bool ShareViewController::mayReachService() const {
    if (!UpDownloaderCommon::isHaveNetWork()) return false;
    // Any value other than "0" counts as online.
    return app().online() != "0";
}

void ShareViewController::switchChange(UISwitch& sender) {
    // Without a connection the switch goes back to off before any flag is touched or sign-in
    // started, and this holds for all three switches.
    if (!mayReachService()) return sender.setOn(false);
    // An unbound service's switch stays off until its sign-in binds it.
    switch (sender.tag()) {
    case kSinaTag:
        // The wish is recorded only for a bound service. Turning the switch on while unbound
        // therefore stores false, and sinamicroblogDidLogIn sets it to true once the sign-in
        // succeeds.
        app().setSinaShare(sender.isOn() && app().sinaConect());
        if (sender.isOn() && !app().sinaConect()) {
            sender.setOn(false, true);
            sinaMicroblog_->logIn();
        }
        break;
    case kTencentTag:
        // This follows the Sina case, except that the sign-in runs through the receiver, which
        // reports back to txSuccess or txError.
        app().setQqShare(sender.isOn() && app().qqConect());
        if (sender.isOn() && !app().qqConect()) {
            sender.setOn(false, true);
            MicroblogSignInReceiver::startTencentSignIn(
                std::dynamic_pointer_cast<MicroblogSignInListener>(shared_from_this()));
        }
        break;
    case kOwnMicroblogTag:
        shareKelvara();
        // The switch never stays on, as no post exists for this service.
        sender.setOn(false, true);
        break;
    default:
        break;
    }
}

void ShareViewController::shareKelvara() { showMessage(kNotSupportedText); }

// --- Publishing

void ShareViewController::beginToShare() {
    if (!mayReachService()) return;
    // Reset for each publish, so that shareSuccess speaks once per attempt even when both services
    // accept the post.
    isShareSuccess_ = false;
    const std::string text = messText_->text();
    const std::size_t length = ShareTextLimit::length(text);
    // An untouched screen fails here too: the placeholder is part of the view's text, but its 4
    // units are below the minimum of 10.
    if (length < ShareTextLimit::kMinimum) return showMessage(kTooShortText);
    if (length > ShareTextLimit::kMaximum) return showMessage(kTooLongText);
    if (app().sinaShare() && app().sinaConect()) {
        shareSelect_ = true;
        startSinaPost(text);
    }
    if (app().qqShare() && app().qqConect()) {
        shareSelect_ = true;
        startTXPhotoWeibo(text);
    }
    // shareSelect_ records that at least one post was started, not that one succeeded; results
    // arrive later through the callbacks. It is cleared afterwards so the next publish starts
    // afresh.
    if (!shareSelect_) showMessage(kNoTargetText);
    shareSelect_ = false;
}

void ShareViewController::startSinaPost(const std::string& text) {
    const UIImageRef picture = UIImage::imageWithContentsOfFile(imagePath_);
    DictRef params = Dict::make({{"status", text}});
    // The picture parameter is added only when the file at imagePath_ loads; a null image is never
    // asked for its CGImage.
    if (picture) params->set("pic", MicroblogPicture::value(picture->CGImage()));
    sinaMicroblog_->requestWithURL("statuses/upload.json", params, "POST", self<SinaMicroblogRequestDelegate>());
}

// Binds a pair of member functions to this screen, so each kind of post can name its own handlers.
// The weak reference goes along with the closures, which hold only a bare this.
Oa1FetchDelegate ShareViewController::fetchDelegate(
    void (ShareViewController::*finished)(const Oa1ServiceTicket&, const Bytes&),
    void (ShareViewController::*failed)(const Oa1ServiceTicket&, const ErrorRef&)) {
    return {weak_from_this(),
            [this, finished](const Oa1ServiceTicket& ticket, const Bytes& data) { (this->*finished)(ticket, data); },
            [this, failed](const Oa1ServiceTicket& ticket, const ErrorRef& error) { (this->*failed)(ticket, error); }};
}

void ShareViewController::startTXPhotoWeibo(const std::string& text) {
    MbShareKit::mainShare().sendTxRecordWithStatus(
        text, 0, 0, std::string(MbShareKit::kDefaultFormat), imagePath_,
        fetchDelegate(&ShareViewController::sendRecordTicket1Finished, &ShareViewController::sendRecordTicket1Failed));
}

void ShareViewController::shareSuccess() {
    // With both services on, two successes arrive separately; the first shows the message and the
    // second stops here.
    if (isShareSuccess_) return;
    isShareSuccess_ = true;
    showMessage(kSharedText);
}

// --- Results

void ShareViewController::requestDidFinishLoadingWithResult(SinaMicroblogRequest&, const Value&) {
    app().setSinaConect(true);
    shareSuccess();
}

void ShareViewController::requestDidFailWithError(SinaMicroblogRequest*, const ErrorRef& error) {
    app().setSinaConect(false);
    if (MicroblogPostOutcome::sinaErrorCode(error) == MicroblogPostOutcome::kSinaRepeatedCode) {
        return showMessage(kSinaRepeatedText);
    }
    // The binding was cleared above, so this call turns the switch off and drops the share flag;
    // the user has to sign in again.
    sureSinaConect();
    showMessage(kSinaPostFailedText);
}

void ShareViewController::sendRecordTicket1Finished(const Oa1ServiceTicket& ticket, const Bytes& data) {
    // A finished exchange can still carry a refusal, which takes the failure path. The null error
    // does no harm there, because that handler reads neither argument.
    if (!MicroblogPostOutcome::tencentPostTook(ticket, data)) return sendRecordTicket1Failed(ticket, nullptr);
    app().setQqConect(true);
    shareSuccess();
}

void ShareViewController::sendRecordTicket1Failed(const Oa1ServiceTicket&, const ErrorRef&) {
    app().setQqConect(false);
    ShareAlert::show(kTencentPostFailedText, kMessageTitle, kMessageButton);
}

// --- Binding

void ShareViewController::sureSinaConect() {
    const bool bound = app().sinaConect();
    switchBar1_->setOn(bound, true);
    if (bound) return;
    app().setSinaShare(false);
    app().setSinaConect(false);
}

void ShareViewController::sureQQConect() {
    const bool bound = app().qqConect();
    switchBar2_->setOn(bound, true);
    if (bound) return;
    app().setQqShare(false);
    app().setQqConect(false);
}

void ShareViewController::sinaMicroBoLanding() {
    // The binding must be set before sureSinaConect reads it; in the other order the switch would
    // go off and the share flag just set by the sign-in would be cleared.
    app().setSinaConect(true);
    sureSinaConect();
    showMessage(kSinaSignedInText);
}

void ShareViewController::txMicroBoLanding() {
    // Sets the binding itself before syncing the switch, whereas txSuccess expects to find it set.
    app().setQqConect(true);
    sureQQConect();
    showMessage(kTencentBoundText);
}

void ShareViewController::sinamicroblogDidLogIn(SinaMicroblog& client) {
    // Storing the authorization lets the next share screen restore it in viewDidLoad.
    SinaAuthorizationStore::store(client);
    app().setSinaShare(true);
    sinaMicroBoLanding();
}

void ShareViewController::sinamicroblogDidLogOut(SinaMicroblog&) {
    SinaAuthorizationStore::remove();
    switchBar1_->setOn(false, true);
}

void ShareViewController::sinamicroblogLogInDidCancel(SinaMicroblog&) { switchBar1_->setOn(false, true); }

void ShareViewController::sinamicroblogLogInDidFailWithError(SinaMicroblog&, const ErrorRef&) {
    switchBar1_->setOn(false, true);
    showMessage(kSinaSignInFailedText);
}

void ShareViewController::sinamicroblogAccessTokenInvalidOrExpired(SinaMicroblog&, const ErrorRef&) {
    // Removing the stored copy keeps a later screen from restoring a token the service has already
    // rejected.
    SinaAuthorizationStore::remove();
    switchBar1_->setOn(false, true);
}

// The kit bound Tencent before telling.
void ShareViewController::txSuccess(const Value&) {
    app().setQqShare(true);
    // If qqConect were still false here, this would clear the share flag set above and leave the
    // switch off.
    sureQQConect();
    ShareAlert::show(kTencentSignedInText, kMessageTitle, kMessageButton);
}

void ShareViewController::txError(const Value&) { switchBar2_->setOn(false, true); }

// --- Paths nothing here starts

void ShareViewController::onSuccessLogin() { txMicroBoLanding(); }

void ShareViewController::onFailureLogin(const ErrorRef&) { switchBar2_->setOn(false, true); }

void ShareViewController::createSuccess(const Value& result) {
    const DictRef reply = result.dict();
    const Value ret = reply ? reply->get("ret") : Value();
    // A missing reply, a missing "ret" and a "ret" that is not a number all count as failure; only
    // the number 0 goes on to bind the service.
    if (!ret.isNumber() || ret.longLongValue() != 0) {
        return showMessage(kTencentCreateFailedText);
    }
    app().setQqConect(true);
    shareSuccess();
}

void ShareViewController::createFail(const ErrorRef&) {
    app().setQqConect(false);
    showMessage(kTencentPostFailedText);
}

void ShareViewController::sinaSuccess(const Value&) {
    ShareAlert::show(kSinaKitSignedInText, kMessageTitle, kMessageButton);
}

void ShareViewController::sinaError(const Value&) { switchBar1_->setOn(false, true); }

// Checks neither length, connection nor binding, which beginToShare does for its own posts; a
// caller has to do so first.
void ShareViewController::startSinaPhotoWeibo() {
    MbShareKit::mainShare().sendSinaPhotoWithStatus(
        messText_->text(), 0, 0, imagePath_,
        fetchDelegate(&ShareViewController::kitSinaPostFinished, &ShareViewController::kitSinaPostFailed));
}

void ShareViewController::kitSinaPostFinished(const Oa1ServiceTicket&, const Bytes&) {
    // An accepted post shows that the account works, so the binding is set again before the shared
    // success message.
    app().setSinaConect(true);
    shareSuccess();
}

void ShareViewController::kitSinaPostFailed(const Oa1ServiceTicket&, const ErrorRef&) {
    app().setSinaConect(false);
    ShareAlert::show(kSinaPostFailedText, kMessageTitle, kMessageButton);
}

void ShareViewController::showMessage(const std::string& message) { ShareAlert::show(message); }

}  // namespace velora::app
