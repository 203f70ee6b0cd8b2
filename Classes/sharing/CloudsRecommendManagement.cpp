/*
 * Runs the prompt that asks the user to recommend the application, from the interval check through
 * the choice of microblog or mail to the record of the outcome. A check either starts the record,
 * leaves it alone or raises the alert, and the alert's buttons lead back here through the delegate
 * method. How the alert was raised is kept in isPopupWay_ until a button is pressed, because it
 * decides how the compose screen appears. The presenting controller is held weakly, so both
 * composers do nothing once it has gone.
 */
#include "Classes/sharing/CloudsRecommendManagement.h"

#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "Classes/sharing/RecommendRecord.h"
#include "Classes/sharing/RecommendTexts.h"
#include "Classes/sharing/ShareAlert.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

// The difference is taken between the two moments moved by their own
// offsets from GMT, as the wall clock read them.
Calendar::MonthsAndDays wallClockDifference(Date from, Date to) {
    // Each moment gets its own offset, so a change of daylight saving between them is counted. At
    // eight hours ahead of GMT, 28800 seconds are added.
    const TimeZone zone = TimeZone::systemTimeZone();
    const Date movedFrom{from.secondsSince1970 + zone.secondsFromGMT(from)};
    const Date movedTo{to.secondsSince1970 + zone.secondsFromGMT(to)};
    return Calendar(zone).monthsAndDaysBetween(movedFrom, movedTo);
}

}  // namespace

CloudsRecommendManagement& CloudsRecommendManagement::shareCloudsRecommendManagement() {
    // The instance must be owned by a shared_ptr, since self() calls shared_from_this() to hand
    // out delegates.
    static const auto shared = std::make_shared<CloudsRecommendManagement>();
    return *shared;
}

void CloudsRecommendManagement::cloudsRecommendEvent(bool check) {
    const DictRef record = RecommendRecord::read();
    const Value time = record->get(RecommendRecord::kTimeKey);
    if (check && time && record->get(RecommendRecord::kIsRecommendKey)) {
        return popupUIActionSheet(time.isString() ? std::optional(time.stringValue()) : std::nullopt);
    }
    RecommendRecord::write("YES");
}

void CloudsRecommendManagement::popupUIActionSheet(const std::optional<std::string>& storedTime) {
    // A stored time that is not a string arrives as nullopt and leaves the record untouched; a
    // string that does not parse restarts it.
    if (!storedTime) return;
    const auto stored = DateFormatter(RecommendRecord::kTimeFormat).dateFromString(*storedTime);
    if (!stored) return RecommendRecord::write("YES");
    const Date now = Clock::current().wallNow();
    // Exactly 14 days is not yet due, 15 days is. A gap of one month and three days gives days = 3
    // and does not prompt.
    if (wallClockDifference(*stored, now).days > kDueAfterDays) cloudsRecommendSheet(true);
}

void CloudsRecommendManagement::cloudsRecommendSheet(bool popupWay) {
    isPopupWay_ = popupWay;
    std::make_shared<UIAlertView>("", "", self<UIAlertViewDelegate>(), kCancelTitle,
                                  std::vector<std::string>{kMicroblogTitle, kMailTitle})
        ->show();
}

void CloudsRecommendManagement::setIsPopupUIActionSheet() { RecommendRecord::write("NO"); }

void CloudsRecommendManagement::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // Both alerts report here, so the tag must be tested first: button 0 opens the mail
    // application in the error alert, but in the choice it is cancel.
    if (alertView.tag() == kMailErrorTag) {
        if (buttonIndex == 0) launchMailAppOnDevice();
        return;
    }
    switch (buttonIndex) {
    case 1:
        return openComposeScreen();
    case 2:
        return showMailPicker();
    default:
        // Cancelling writes the record anew, so the next prompt waits a full interval.
        return cloudsRecommendEvent(false);
    }
}

void CloudsRecommendManagement::openComposeScreen() {
    const auto root = rootViewController();
    if (!root) return;
    auto screen = std::make_shared<MicroBoRecommendViewController>(MicroBoRecommendViewController::kNibName);
    screen->setIsOutShare(false);
    // A choice the user asked for is pushed on the presenter's own navigation stack, and nothing
    // opens if it has none.
    if (!isPopupWay_) {
        if (const auto navigation = root->navigationController()) navigation->pushViewController(screen, true);
        return;
    }
    MicroBoRecommendViewController::presentInSheet(screen, *root);
}

// --- Mail

void CloudsRecommendManagement::showMailPicker() {
    if (!MFMailComposeViewController::isClassAvailable()) return ShareAlert::show(kNoComposerText);
    if (MFMailComposeViewController::canSendMail()) return displayMailComposerSheet();
    auto alert = std::make_shared<UIAlertView>(kMailErrorTitle, kMailErrorText, self<UIAlertViewDelegate>(),
                                               ShareAlert::kButton, std::vector<std::string>{});
    alert->setTag(kMailErrorTag);
    alert->show();
}

void CloudsRecommendManagement::displayMailComposerSheet() {
    const auto root = rootViewController();
    if (!root) return;
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->setMailComposeDelegate(self<MFMailComposeViewControllerDelegate>());
    composer->setSubject(kMailSubject);
    composer->setMessageBody(RecommendTexts::mailText(), true);
    root->presentModalViewController(composer, true);
}

void CloudsRecommendManagement::mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                                         MFMailComposeResult result,
                                                                         const ErrorRef&) {
    // A cancelled, saved or failed mail leaves the record as it was, but the composer is dismissed
    // whatever the result.
    if (result == MFMailComposeResult::Sent) setIsPopupUIActionSheet();
    controller.dismissModalViewControllerAnimated(true);
}

void CloudsRecommendManagement::launchMailAppOnDevice() {
    // The prefix contains Chinese characters, which a URL cannot carry raw, so the text is escaped
    // before it is parsed.
    const std::string text = std::string(kMailAppPrefix) + RecommendTexts::mailText();
    if (const auto url = Url::parse(PercentEscapes::escape(text))) UIApplication::sharedApplication().openURL(*url);
}

}  // namespace velora::app
