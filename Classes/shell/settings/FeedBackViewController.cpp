/*
 * Lets the user write a feedback text of limited length and sends it with details of the
 * application and device. The text view's callbacks swap the placeholder in and out, trim text
 * that is too long and keep the remaining count in surpluscount_ and its label. submit checks the
 * shortest length and sendRequest puts up the loading overlay; the answer arrives in
 * setCatalogValue, which takes it down. The limit and the shortest length use different measures:
 * the limit counts non-ASCII units double, the other counts plain UTF-16 units.
 */
#include "Classes/shell/settings/FeedBackViewController.h"

#include <algorithm>

#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr CGFloat kCornerRadius = 5;
constexpr int kCapWidth = 10;
constexpr CGRect kBackButtonFrame{{0, 0}, {50, 31}};
constexpr CGFloat kBackFontSize = 12;

// The first `units` UTF-16 units of the text, one fewer where the last
// would be the first half of a surrogate pair.
std::string firstUnits(const std::string& text, std::size_t units) {
    std::u16string wide = Text::toUtf16(text);
    if (wide.size() <= units) return text;
    // A unit from D800 to DBFF needs the one after it. Cutting a letter followed by an emoji, 3
    // units in all, to 2 would split the emoji, so only the letter is kept.
    if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
    wide.resize(units);
    return Text::fromUtf16(wide);
}

}  // namespace

void FeedBackViewController::declareNibConnections(NibConnections& connections) {
    CommonViewController::declareNibConnections(connections);
    connections.outlet("_textView", textView_);
    connections.outlet("stringcount", stringcount_);
    connections.outlet("_cancel", cancel_);
    connections.outlet("_submit", submit_);
    connections.action("cancel:", [this](UIControl&) { cancel(); });
    connections.action("submit:", [this](UIControl&) { submit(); });
}

void FeedBackViewController::viewDidLoad() {
    CommonViewController::viewDidLoad();
    setTitle(kTitle);
    // Replaces the pattern the base class has just set, so it has to come after the base call.
    view()->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg3")));
    styleControls();
    textView_->endEditing(true);
    surpluscount_ = kLimit;
    if (!isPushFromSetting_) addBackHomeItem();
    catalogReq_ = std::make_unique<CatalogRequest>();
    // The answer comes back through this delegate. shared_from_this requires the screen to be
    // owned by a shared_ptr by now.
    catalogReq_->setDelegate(std::dynamic_pointer_cast<CatalogDelegate>(shared_from_this()));
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(UIImage::imageNamed("top"), UIBarMetrics::Default);
    }
}

void FeedBackViewController::styleControls() {
    textView_->layer().setCornerRadius(kCornerRadius);
    // Clips the text view's content to the rounded corners set above.
    textView_->layer().setMasksToBounds(true);
    cancel_->setBackgroundImage(UIImage::imageNamed("cancel")->stretchableImageWithLeftCapWidth(kCapWidth, kCapWidth));
    submit_->setBackgroundImage(
        UIImage::imageNamed("feedbackSubmit")->stretchableImageWithLeftCapWidth(kCapWidth, kCapWidth));
}

// Only a screen that is not opened from the settings has it; the
// application has no tab bar whose first tab it could go back to, so it
// does nothing there.
void FeedBackViewController::addBackHomeItem() {
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame(kBackButtonFrame);
    back->setTitle(kBackTitle);
    back->titleLabel()->setFont(UIFont::systemFontOfSize(kBackFontSize));
    back->setBackgroundImage(UIImage::imageNamed("butBack"));
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(back));
}

void FeedBackViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    textView_->endEditing(true);
}

void FeedBackViewController::viewDidUnload() {
    cancel_.reset();
    submit_.reset();
    textView_.reset();
}

bool FeedBackViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientation::Portrait;
}

void FeedBackViewController::textViewDidBeginEditing(UITextView& textView) {
    // The placeholder is ordinary text in the view and is known only by comparison, so a user's
    // text equal to it is cleared as well.
    if (textView.text() == kPlaceholder) textView.setText("");
}

void FeedBackViewController::textViewDidEndEditing(UITextView& textView) {
    if (!textView.text().empty()) return;
    textView.setText(kPlaceholder);
    // Grey marks the placeholder; textViewDidChange turns the text black again.
    textView.setTextColor(UIColor::grayColor());
}

bool FeedBackViewController::textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string&) {
    // Looks only at where the change starts, not at its length, so a long paste near the beginning
    // passes here and is cut in textViewDidChange.
    return range.location < kLimit;
}

// The counter's number is the remaining count before this change.
void FeedBackViewController::textViewDidChange(UITextView& textView) {
    textView.setTextColor(UIColor::blackColor());
    // Measured with the double weight for non-ASCII units, not in characters.
    if (unicodeLengthOfString(textView.text()) > kLimit) {
        // The label still holds the count from before this change. The clamp keeps it between 0
        // and the limit, so the unsigned subtraction below cannot wrap.
        const unsigned before = static_cast<unsigned>(std::clamp(Value(stringcount_->text()).intValue(), 0, int(kLimit)));
        // The two halves add up to half the limit, or one less when both divisions round down.
        // With a limit of 100 and 40 left, 30 + 20 keeps 50 units, and with 41 left, 29 + 20 keeps
        // 49. Even if each unit counts double, the result fits the limit.
        textView.setText(firstUnits(textView.text(), (kLimit - before) / 2 + before / 2));
    }
    // The text fits by now, so this difference cannot go below zero.
    surpluscount_ = kLimit - unicodeLengthOfString(textView.text());
    showCount();
}

unsigned FeedBackViewController::unicodeLengthOfString(const std::string& text) {
    unsigned length = 0;
    // Two ASCII letters count 2 and one Chinese character also counts 2; an emoji stored as a
    // surrogate pair counts 4, since each of its halves counts double.
    for (char16_t unit : Text::toUtf16(text)) length += unit < 128 ? 1 : 2;
    return length;
}

void FeedBackViewController::cancel() {
    textView_->setText("");
    surpluscount_ = kLimit;
    showCount();
}

void FeedBackViewController::showCount() { stringcount_->setText(std::to_string(surpluscount_)); }

void FeedBackViewController::submit() {
    // Clears the placeholder first, so that its own length cannot pass the check and it is never
    // sent as feedback.
    if (textView_->text() == kPlaceholder) textView_->setText("");
    if (Text::utf16Length(textView_->text()) < kShortest) {
        showAlert(kTooShortMessage);
        return;
    }
    // Ends editing only after the length check, when the text is long enough to be sent.
    textView_->endEditing(true);
    sendRequest();
}

void FeedBackViewController::sendRequest() {
    // Returns before the overlay goes up: without a request no answer would come to take it down.
    if (!UpDownloaderCommon::isHaveNetWork()) return;
    loadProgressHUD();
    const auto version = Bundle::mainBundle().objectForInfoDictionaryKey(Bundle::kVersionKey);
    const auto token = Config::getInstance().strFeedbackToken();
    catalogReq_->testFeedBackSave(Dict::make({
        {"RequestFeedBackProduct", "velora"},
        {"RequestFeedBackClientType", "iPad"},
        {"RequestFeedBackClientVersion", "VELORAVERSION " + version.value_or("")},
        {"RequestFeedBackDevice", Device::current().model().value_or("")},
        {"RequestFeedBackOS", "iOS " + Device::current().systemVersion()},
        {"RequestFeedBackBrowser", "Safari"},
        {FeedBack::kTitleKey, "title"},
        {FeedBack::kContentKey, textView_->text()},
        {FeedBack::kTokenKey, token.value_or("")},
    }));
}

// A failed exchange gives an empty code: no thanks for it.
void FeedBackViewController::setCatalogValue(const ArrayRef& values, int /*type*/) {
    // Missing or empty values give a default Value, which the string test below turns away before
    // the code is compared.
    const Value code = values && values->size() > 0 ? values->get(0) : Value();
    if (code.isString() && code.string() == kSuccessCode) showAlert(kThanksMessage);
    // Runs for every answer, with or without the success code, so a failure does not leave the
    // overlay up.
    setProgressHUDHide();
}

void FeedBackViewController::showAlert(const char* message) {
    std::make_shared<UIAlertView>(kAlertTitle, message, std::weak_ptr<UIAlertViewDelegate>(), kOkTitle,
                                  std::vector<std::string>{})
        ->show();
}

}  // namespace velora::app
