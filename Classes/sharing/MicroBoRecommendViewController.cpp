/*
 * Lets the user post a text to Sina and Tencent microblogs, either a recommendation of the
 * application or a text supplied by the caller, depending on isOutShare_. Each service has a
 * switch that stands for being signed in and chosen; turning it on may start a sign-in, whose
 * callbacks set the switch to its final state. Publishing checks the network, the length and the
 * switches, then sends to each chosen service separately. The results come back later through
 * delegate methods and callbacks, which share isSinaRecommend_ so that one publish reports success
 * once. Outlets can be null before the view loads and after it unloads, hence the tests around
 * them.
 */
#include "Classes/sharing/MicroBoRecommendViewController.h"

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/sharing/microblog/MicroblogPostOutcome.h"
#include "Classes/sharing/microblog/MicroblogSignInReceiver.h"
#include "Classes/sharing/RecommendRecord.h"
#include "Classes/sharing/RecommendTexts.h"
#include "Classes/sharing/ShareAlert.h"
#include "Classes/sharing/ShareTextLimit.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

MicroBoRecommendViewController::MicroBoRecommendViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)) {}

MicroBoRecommendViewController::~MicroBoRecommendViewController() {
    // Matches the addObserver call in viewDidLoad, which registers this object by its raw address.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MicroBoRecommendViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    connections.outlet("messText", messText_);
    connections.outlet("countlabel", countlabel_);
    connections.outlet("sinaSwitch", sinaSwitch_);
    connections.outlet("tencentSwitch", tencentSwitch_);
    // The cast is unchecked, so the nib must connect these two actions to switches and to no other
    // kind of control.
    connections.action("sinaAuthorizedEvents:",
                       [this](UIControl& sender) { sinaAuthorizedEvents(static_cast<UISwitch&>(sender)); });
    connections.action("tencentAuthorizedEvents:",
                       [this](UIControl& sender) { tencentAuthorizedEvents(static_cast<UISwitch&>(sender)); });
}

void MicroBoRecommendViewController::presentInSheet(const std::shared_ptr<MicroBoRecommendViewController>& screen,
                                                    UIViewController& presenter, bool animated) {
    // Must be set before the view loads, because setUpBars reads it from viewDidLoad to decide on
    // the close button.
    screen->setIsCloseButton(true);
    auto navigation = std::make_shared<UINavigationController>(screen);
    navigation->navigationBar()->setTintColor(UIColor::colorWithRed(0, 0.6, 0.9, 1.0));
    navigation->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyle::CoverVertical);
    presenter.presentModalViewController(navigation, animated);
}

// --- Loading

void MicroBoRecommendViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The view can load again after viewDidUnload, which drops only the outlets; the existing
    // clients and their sign-in state are then kept.
    if (!sinaMicroblog_) sinaInstantiation();
    if (!tcWeiBoEngine_) tencentInstantiation();
    setUpText();
    setUpBars();
    NotificationCenter::defaultCenter().addObserver(this, kWeiboInspectionNotification, nullptr,
                                                    [](const Notification&) {});
}

// Called from viewDidLoad and not from the constructor, where shared_from_this() is not yet usable
// and self() could not supply the delegate.
void MicroBoRecommendViewController::sinaInstantiation() {
    sinaMicroblog_ = std::make_shared<SinaMicroblog>(MicroblogSettings::kSinaConsumer.key,
                                                     MicroblogSettings::kSinaConsumer.secret,
                                                     MicroblogSettings::shared().microblogSite(),
                                                     self<SinaMicroblogDelegate>());
    // Done right after creation, so that the client has any stored authorization before the Sina
    // switch asks isAuthValid().
    SinaAuthorizationStore::restore(*sinaMicroblog_);
}

void MicroBoRecommendViewController::tencentInstantiation() {
    tcWeiBoEngine_ = std::make_shared<TMBEngine>(MicroblogSettings::kTencentConsumer.key,
                                                 MicroblogSettings::kTencentConsumer.secret,
                                                 MicroblogSettings::shared().microblogSite());
    tcWeiBoEngine_->setRootViewController(weak_from_this());
}

std::string MicroBoRecommendViewController::presetText() const {
    // A share whose text was never set starts empty.
    return isOutShare_ ? shareText_.value_or("") : RecommendTexts::microblogText();
}

void MicroBoRecommendViewController::setUpText() {
    if (messText_) {
        messText_->setBackgroundColor(UIColor::clearColor());
        messText_->setText(presetText());
        messText_->setTextColor(UIColor::grayColor());
        messText_->setDelegate(self<UITextViewDelegate>());
        // A text supplied by the caller can be read but not changed; only the recommendation is
        // open to editing.
        messText_->setEditable(!isOutShare_);
        messText_->setDataDetectorTypes(UIDataDetectorTypeLink);
    }
    if (countlabel_) {
        countlabel_->setTextColor(UIColor::grayColor());
        countlabel_->setBackgroundColor(UIColor::clearColor());
        // Comes after the text view is filled, because the counter is worked out from the text it
        // holds.
        updateCounter();
    }
}

void MicroBoRecommendViewController::setUpBars() {
    setTitle(isOutShare_ ? kShareTitle : kRecommendTitle);
    const auto navigation = navigationController();
    // Bar background images for bar metrics exist from iOS 5 on, so older systems keep the plain
    // bar.
    if (navigation && systemVersionIsAtLeast(5)) {
        navigation->navigationBar()->setBackgroundImage(UIImage::imageNamed("bg1"), UIBarMetrics::Default);
    }
    const std::weak_ptr<void> target = weak_from_this();
    // A pushed screen gets no close button, as the navigation bar already offers the way back.
    if (isCloseButton_) {
        navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
            kCloseTitle, UIBarButtonItemStyle::Bordered, target, [this](UIBarButtonItem&) { cancel(); }));
    }
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        kPublishTitle, UIBarButtonItemStyle::Bordered, target, [this](UIBarButtonItem&) { beganToRecommend(); }));
}

void MicroBoRecommendViewController::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The outlets are connected again from the nib when the view next loads. Until then they are
    // null, and late service callbacks skip them.
    messText_.reset();
    countlabel_.reset();
    sinaSwitch_.reset();
    tencentSwitch_.reset();
}

bool MicroBoRecommendViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::LandscapeLeft ||
           orientation == UIInterfaceOrientation::LandscapeRight;
}

void MicroBoRecommendViewController::cancel() { dismissModalViewControllerAnimated(true); }

// --- Text

void MicroBoRecommendViewController::updateCounter() {
    // Needs both outlets, since the label shows a count taken from the text view.
    if (countlabel_ && messText_) countlabel_->setText(ShareTextLimit::counterText(messText_->text()));
}

void MicroBoRecommendViewController::textViewDidBeginEditing(UITextView& textView) {
    textView.setTextColor(UIColor::blackColor());
    // Only the untouched recommendation is cleared for typing; a text the user has already altered
    // stays when editing resumes.
    if (textView.text() == RecommendTexts::microblogText()) textView.setText("");
}

void MicroBoRecommendViewController::textViewDidChange(UITextView& textView) {
    // The text is replaced only when it is over the limit, and the counter is updated afterwards
    // so that it describes the cut text.
    if (ShareTextLimit::length(textView.text()) > ShareTextLimit::kMaximum) {
        textView.setText(ShareTextLimit::cut(textView.text()));
    }
    updateCounter();
}

void MicroBoRecommendViewController::textViewDidEndEditing(UITextView& textView) {
    // Brings back the preset when the user leaves the field empty, undoing the clearing done when
    // editing began.
    if (textView.text().empty()) textView.setText(presetText());
}

// --- Switches

bool MicroBoRecommendViewController::mayReachService() {
    if (!UpDownloaderCommon::isHaveNetWork()) return false;
    // Only the exact value "0" counts as offline; any other value, an empty one included, lets the
    // request go on.
    return AppContextManagement::shareAppContextManagement().online() != "0";
}

// A switch stays off until the service is signed in.
void MicroBoRecommendViewController::sinaAuthorizedEvents(UISwitch& sender) {
    if (!mayReachService()) return sender.setOn(false, true);
    // Turning the switch off needs no work, and a valid authorization leaves it on without a new
    // sign-in.
    if (!sender.isOn() || sinaMicroblog_->isAuthValid()) return;
    // The switch goes back before the sign-in starts, and sinamicroblogDidLogIn turns it on again.
    // Setting it from code does not send the control's action, so this method is not entered
    // again.
    sender.setOn(false, true);
    sinaMicroblog_->logIn();
}

// Every turn-on signs in again; a service not yet bound waits for it.
void MicroBoRecommendViewController::tencentAuthorizedEvents(UISwitch& sender) {
    if (!mayReachService()) return sender.setOn(false, true);
    if (!sender.isOn()) return;
    // A bound account keeps its switch on while the sign-in runs; otherwise txSuccess turns it on.
    // Either way txError turns it off.
    if (!AppContextManagement::shareAppContextManagement().qqConect()) sender.setOn(false, true);
    MicroblogSignInReceiver::startTencentSignIn(
        std::dynamic_pointer_cast<MicroblogSignInListener>(shared_from_this()));
}

// --- Publishing

void MicroBoRecommendViewController::beganToRecommend() {
    if (!mayReachService()) return;
    // Reset for each publish, otherwise shareSuccess would stay silent after the first one.
    isSinaRecommend_ = false;
    const std::string text = messText_ ? messText_->text() : std::string();
    const std::size_t length = ShareTextLimit::length(text);
    // Both limits are inclusive: a text of exactly kMinimum or kMaximum length is sent.
    if (length < ShareTextLimit::kMinimum) return showAlertMessage(kTooShortText);
    if (length > ShareTextLimit::kMaximum) return showAlertMessage(kTooLongText);
    const bool sina = sinaSwitch_ && sinaSwitch_->isOn();
    const bool tencent = tencentSwitch_ && tencentSwitch_->isOn();
    if (!sina && !tencent) return showAlertMessage(kNoTargetText);
    // The two posts are independent, so one may fail while the other succeeds, and each reports
    // its own failure.
    if (sina) sinaRecommended(text);
    if (tencent) startTXPhotoWeibo(text);
}

void MicroBoRecommendViewController::sinaRecommended(const std::string& text) {
    // The outcome arrives in requestDidFinishLoadingWithResult or requestDidFailWithError, as this
    // object is passed as the delegate.
    sinaMicroblog_->requestWithURL("statuses/update.json", Dict::make({{"status", text}}), "POST",
                                   self<SinaMicroblogRequestDelegate>());
}

void MicroBoRecommendViewController::startTXPhotoWeibo(const std::string& text) {
    Oa1FetchDelegate delegate{
        weak_from_this(),
        [this](const Oa1ServiceTicket& ticket, const Bytes& data) { sendRecordTicketFinished(ticket, data); },
        [this](const Oa1ServiceTicket& ticket, const ErrorRef& error) { sendRecordTicketFailed(ticket, error); }};
    MbShareKit::mainShare().sendTxRecordWithStatus(text, 0, 0, std::string(MbShareKit::kDefaultFormat),
                                                   std::optional<std::string>(), std::move(delegate));
}

void MicroBoRecommendViewController::shareSuccess() {
    // With both services chosen, the first success shows the message and sets the flag, and the
    // second returns here without another alert.
    if (isSinaRecommend_) return;
    isSinaRecommend_ = true;
    showAlertMessage(isOutShare_ ? kShareSucceededText : kRecommendSucceededText);
}

void MicroBoRecommendViewController::recordRecommendation() { RecommendRecord::write("NO"); }

// --- Results

void MicroBoRecommendViewController::requestDidFinishLoadingWithResult(SinaMicroblogRequest&, const Value&) {
    shareSuccess();
    // Runs for each successful post, even when shareSuccess stayed silent, so the record may be
    // written twice in one publish.
    recordRecommendation();
}

void MicroBoRecommendViewController::requestDidFailWithError(SinaMicroblogRequest*, const ErrorRef& error) {
    // A post refused as a repeat is shown to the user as a success, and this path returns without
    // writing the recommendation record.
    if (MicroblogPostOutcome::sinaErrorCode(error) == MicroblogPostOutcome::kSinaRepeatedCode) return shareSuccess();
    showAlertMessage(isOutShare_ ? kShareFailedText : kSinaRecommendFailedText);
}

void MicroBoRecommendViewController::sendRecordTicketFinished(const Oa1ServiceTicket& ticket, const Bytes& data) {
    // A request that completed can still carry a refusal from the service, so the reply is
    // examined and a refusal joins the failure path. The null error is harmless there because that
    // method does not read it.
    if (!MicroblogPostOutcome::tencentPostTook(ticket, data)) return sendRecordTicketFailed(ticket, nullptr);
    shareSuccess();
    recordRecommendation();
}

void MicroBoRecommendViewController::sendRecordTicketFailed(const Oa1ServiceTicket&, const ErrorRef&) {
    // With the switch off, the next publish leaves Tencent out until the user turns it on, which
    // signs in again.
    if (tencentSwitch_) tencentSwitch_->setOn(false, true);
    showAlertMessage(kTencentSignInFailedText);
}

// --- Sign-in

void MicroBoRecommendViewController::sinamicroblogDidLogIn(SinaMicroblog& client) {
    // Stored at once, so that a screen created later can restore the authorization in
    // sinaInstantiation.
    SinaAuthorizationStore::store(client);
    if (sinaSwitch_) sinaSwitch_->setOn(true, true);
    showAlertMessage(kSinaSignedInText);
}

void MicroBoRecommendViewController::sinamicroblogDidLogOut(SinaMicroblog&) {
    SinaAuthorizationStore::remove();
    if (sinaSwitch_) sinaSwitch_->setOn(false, true);
}

void MicroBoRecommendViewController::sinamicroblogLogInDidCancel(SinaMicroblog&) {
    if (sinaSwitch_) sinaSwitch_->setOn(false, true);
}

void MicroBoRecommendViewController::sinamicroblogLogInDidFailWithError(SinaMicroblog&, const ErrorRef&) {
    if (sinaSwitch_) sinaSwitch_->setOn(false, true);
    showAlertMessage(kSinaSignInFailedText);
}

void MicroBoRecommendViewController::sinamicroblogAccessTokenInvalidOrExpired(SinaMicroblog&, const ErrorRef&) {
    // Drops the stored authorization, so that a later screen does not restore one the service no
    // longer accepts.
    SinaAuthorizationStore::remove();
}

void MicroBoRecommendViewController::txSuccess(const Value&) {
    if (tencentSwitch_) tencentSwitch_->setOn(true, true);
    showAlertMessage(kTencentSignedInText);
}

void MicroBoRecommendViewController::txError(const Value&) {
    if (tencentSwitch_) tencentSwitch_->setOn(false, true);
    showAlertMessage(kTencentSignInFailedText);
}

// --- The engine's own paths

void MicroBoRecommendViewController::tencentRecommended(const std::string& text) {
    // Posts through the engine instead of MbShareKit, so the result comes back as onPostMsgSucceed
    // or onPostMsgFailed and not as a ticket.
    tcWeiBoEngine_->postTextTweetWithFormat(
        MbShareKit::kDefaultFormat, text, "", "", "", nullptr, weak_from_this(),
        [this](const Value& result) { onPostMsgSucceed(result); },
        [this](const ErrorRef& error) { onPostMsgFailed(error); });
}

void MicroBoRecommendViewController::onPostMsgSucceed(const Value&) {
    shareSuccess();
    recordRecommendation();
}

// Unlike a failed ticket, this leaves the switch as it is, so the user can publish again directly.
void MicroBoRecommendViewController::onPostMsgFailed(const ErrorRef&) { showAlertMessage(kTencentRecommendFailedText); }

void MicroBoRecommendViewController::onSuccessLogin() {
    if (tencentSwitch_) tencentSwitch_->setOn(true, false);
    showAlertMessage(kTencentSignedInText);
}

void MicroBoRecommendViewController::onFailureLogin(const ErrorRef&) {
    if (tencentSwitch_) tencentSwitch_->setOn(false, true);
    showAlertMessage(kTencentSignInFailedText);
}

void MicroBoRecommendViewController::showAlertMessage(const std::string& message) { ShareAlert::show(message); }

}  // namespace velora::app
