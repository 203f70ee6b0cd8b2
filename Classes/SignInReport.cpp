/*
 * Drives the sign-in chain from a command line and prints the session it leaves behind. Each step
 * sends a request and then pumps the main run loop in awaitStep until the shared Outcomes object
 * has the step's status, a titled alert appears or the time runs out. The disk-size step reuses
 * the request and the outcomes of signIn, so signIn must succeed first. Values are read from the
 * shared session and checked before anything goes to the output.
 */
#include "Classes/SignInReport.h"

#include <chrono>
#include <map>
#include <optional>
#include <memory>
#include <sstream>

#include "Classes/ShownValue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr auto kSignInStepPatience = std::chrono::seconds(30);
constexpr int kServiceToken = 1010;
constexpr int kDiskSizeStep = 6000;
constexpr const char* kPictureCodeWanted = "请输入验证码";

}  // namespace

// The chain's outcomes as the password screen hears them; a picture code
// cannot be typed here, so asking for one ends the sign-in.
class SignInReport::Outcomes : public LoginRequestDelegate {
public:
    // A type is present only once its step has reported, which lets awaitStep tell "no answer yet"
    // from status 0, a success.
    std::map<int, int> statusByType;
    bool pictureCodeWanted = false;

    void updataLoginValue(int type, int status) override { statusByType[type] = status; }
    void showLoading() override { pictureCodeWanted = true; }
    void showVerificationView() override { pictureCodeWanted = true; }
    bool respondsToShowLoading() const override { return true; }
    bool respondsToShowVerificationView() const override { return true; }
};

int SignInReport::run(const std::string& account, const std::string& password) {
    if (int failed = signIn(account, password)) return failed;
    return showSession(account);
}

int SignInReport::signIn(const std::string& account, const std::string& password) {
    outcomes_ = std::make_shared<Outcomes>();
    request_ = LoginRequest::create();
    request_->setLoginDelegate(outcomes_);
    request_->testLogin(account, password);
    if (int failed = awaitStep(kServiceToken, "sign-in")) return failed;
    // The session gets the account and password only after the service-token step succeeded; a
    // refused sign-in returns above and sets none of them here.
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    session.setUserID(account);
    session.setPassWord(password);
    session.setLoginType("1");
    session.setGuestUser("1");
    session.setOnline("1");
    return 0;
}

// The chain's alert says why a step was refused (the client library's own
// alerts have no title and are not the chain's); a chain that ends silently
// says nothing, and waiting for it ends at the patience's end.
int SignInReport::awaitStep(int type, const std::string& what) {
    const std::size_t alertsBefore = UIAlertView::visibleAlerts().size();
    // Only alerts beyond the earlier count are looked at: with two already visible, the scan
    // starts at index 2. The first one with a title gives the reason.
    auto refusal = [alertsBefore]() -> std::optional<std::string> {
        const auto alerts = UIAlertView::visibleAlerts();
        for (std::size_t i = alertsBefore; i < alerts.size(); ++i) {
            if (!alerts[i]->title().empty()) return alerts[i]->message();
        }
        return std::nullopt;
    };
    // The result of the wait is not needed, since the checks below tell the three ways of stopping
    // from a timeout.
    RunLoop::main().runUntil(
        [&] { return outcomes_->statusByType.contains(type) || outcomes_->pictureCodeWanted || refusal(); },
        kSignInStepPatience);
    // The alert's message comes first because it says more than a bare status: a step with both an
    // alert and a nonzero status reports the alert.
    if (const auto message = refusal()) return fail(*message);
    if (outcomes_->pictureCodeWanted) return fail(kPictureCodeWanted);
    const auto outcome = outcomes_->statusByType.find(type);
    // No status, alert or picture code by now means that the wait timed out.
    if (outcome == outcomes_->statusByType.end()) return fail(what + " got no answer");
    if (outcome->second != 0) return fail(what + " failed (" + std::to_string(outcome->second) + ")");
    return 0;
}

int SignInReport::showSession(const std::string& account) {
    request_->getUserDiskInfoByUserID(account);
    if (int failed = awaitStep(kDiskSizeStep, "disk size")) return failed;
    const AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // An absent id becomes an empty Value, which is not a string, so it ends as a bad reply
    // instead of a blank line.
    auto shown = [](const OptionalText& text) { return ShownValue::text(text ? Value(*text) : Value()); };
    const std::pair<const char*, OptionalText> ids[] = {
        {"portal user id", session.realUserID()},       {"authentication user id", session.logOutIDString()},
        {"photo catalog", session.photoCatalogID()},     {"video catalog", session.videoCatalogID()},
        {"music catalog", session.musicCatalogID()},     {"document catalog", session.docCatalogID()},
        {"sync catalog", session.syncCatalogID()},       {"e-book catalog", session.EBookeCatalogID()},
    };
    // The lines are collected here and printed only after both sizes pass, so a bad eighth id
    // leaves no trace of the first seven.
    std::ostringstream lines;
    for (const auto& [label, value] : ids) {
        const auto text = shown(value);
        if (!text) return badReply(std::string("the ") + label + " is not readable");
        lines << label << ": " << *text << "\n";
    }
    const auto size = ShownValue::count(session.diskSize() ? Value(*session.diskSize()) : Value());
    if (!size) return badReply("the disk size is not a size");
    const auto free = ShownValue::count(session.freeDiskSize() ? Value(*session.freeDiskSize()) : Value());
    if (!free) return badReply("the free disk size is not a size");
    out_ << "signed in as " << account << "\n"
         << lines.str() << "disk size: " << *size << ", free: " << *free << std::endl;
    return 0;
}

// Returns 1 so that a caller can report and stop in one statement.
int SignInReport::fail(const std::string& why) {
    err_ << "velora: " << why << std::endl;
    return 1;
}

int SignInReport::badReply(const std::string& what) {
    return fail("bad reply from the server: " + what);
}

}  // namespace velora::app
