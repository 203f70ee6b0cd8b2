/*
 * Sends requests to scripted local peers that refuse them until credentials arrive, and answers
 * the login form that this brings up. SetUp installs the hook through which the transport presents
 * the form. A test then starts its requests, runs the main loop until a form is visible, presses a
 * button and waits for the recorder to see the request end. The shown dialog, the visible alerts,
 * the session store and the hooks are shared by the whole process, so the fixture resets them
 * around each test.
 */
#include "Classes/uikit/TxAuthenticationDialog.h"

#include <gtest/gtest.h>

#include "support/RequestReportRecorder.h"
#include "support/VisibleAlerts.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxApplicationHooks.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::app;
using namespace velora::transport;

namespace {

// The scripted proxy replies by itself, so no server needs to stand behind this address.
constexpr const char* kOrigin = "http://origin.test/page";

TxHTTPRequestRef requestFor(const std::string& url) { return TxHTTPRequest::requestWithURL(Url::parse(url)); }

// A server (or, with `proxy`, a proxy) that wants Basic "Basic dXNlcjpwdw==" (user:pw).
ScriptedHttpPeer::Responder basicGuard(bool proxy, const std::string& realm = "office") {
    // The settings are captured by value because the responder is called long after basicGuard has
    // returned. The credentials it accepts are the default ones of fillAndPress.
    return [proxy, realm](const RecordedRequest& request) {
        if (request.header(proxy ? "Proxy-Authorization" : "Authorization") == "Basic dXNlcjpwdw==") {
            return ScriptedReply::withLength(200, "welcome");
        }
        return ScriptedReply::withLength(proxy ? 407 : 401, "",
                                         {{proxy ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic realm=\"" + realm + "\""}});
    };
}

// Runs the main loop until enough alerts are visible and returns the newest, or null after 10
// seconds, so callers must check the result.
std::shared_ptr<UIAlertView> waitForForm(std::size_t count = 1) {
    RunLoop::main().runUntil([&] { return UIAlertView::visibleAlerts().size() >= count; }, std::chrono::seconds(10));
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.size() >= count ? alerts.back() : nullptr;
}

// Fills in the dialog shown at this moment and then taps, since the tap uses what the fields hold.
// A failed ASSERT here ends only this helper and not the test that called it. The domain field is
// left alone, so a test that needs it sets it beforehand.
void fillAndPress(const std::string& button, const std::string& user = "user", const std::string& password = "pw") {
    auto dialog = TxAuthenticationDialog::shownDialog();
    ASSERT_TRUE(dialog);
    dialog->usernameField()->setText(user);
    dialog->passwordField()->setText(password);
    dialog->alertView()->tapButtonWithTitle(button);
}

class TxAuthenticationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Credentials kept from an earlier test could answer the server without any form
        // appearing.
        TxSessionStore::clearSession();
        TxApplicationHooks::install({.presentAuthenticationDialog = TxAuthenticationDialog::presentAuthenticationDialogForRequest});
    }
    void TearDown() override {
        // Open alerts are dismissed while the hooks are still installed.
        dismissVisibleAlerts();
        TxApplicationHooks::install({});
    }

    std::shared_ptr<RequestReportRecorder> start(const TxHTTPRequestRef& request) {
        // The recorder is attached before the request starts, so an early report is not missed.
        auto recorder = RequestReportRecorder::attach(*request);
        request->startAsynchronous();
        return recorder;
    }
};

TEST_F(TxAuthenticationDialogTest, ProxyFormAppearsFor407AndItsAnswerCarriesTheRequest) {
    ScriptedHttpPeer proxy(basicGuard(true));
    auto request = requestFor(kOrigin);
    // This request never asks for a dialog itself: the form for a proxy appears without
    // setShouldPresentAuthenticationDialog. Its title is the proxy's host, not the origin's.
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    auto recorder = start(request);
    auto alert = waitForForm();
    ASSERT_TRUE(alert);
    auto dialog = TxAuthenticationDialog::shownDialog();
    EXPECT_EQ(dialog->type(), TxAuthenticationDialog::kProxyCredentials);
    EXPECT_EQ(alert->title(), "127.0.0.1");
    EXPECT_EQ(dialog->prompt(), TxAuthenticationDialog::kProxyPrompt);
    EXPECT_EQ(dialog->numberOfSections(), 1);
    EXPECT_EQ(dialog->usernameField()->placeholder(), "User");
    EXPECT_TRUE(dialog->passwordField()->isSecureTextEntry());
    EXPECT_FALSE(dialog->domainField());
    fillAndPress(TxAuthenticationDialog::kLoginTitle);
    EXPECT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->proxyUsername(), "user");
    EXPECT_FALSE(TxAuthenticationDialog::shownDialog());
}

TEST_F(TxAuthenticationDialogTest, OneFormAnswersEveryRequestForTheSamePlace) {
    ScriptedHttpPeer server(basicGuard(false));
    std::vector<TxHTTPRequestRef> requests;
    std::vector<std::shared_ptr<RequestReportRecorder>> recorders;
    for (const char* path : {"/a", "/b"}) {
        requests.push_back(requestFor(server.baseUrl() + path));
        requests.back()->setShouldPresentAuthenticationDialog(true);
        // With session persistence off, the stored session cannot be what carries the answer from
        // one request to the other; the single form has to serve both.
        requests.back()->setUseSessionPersistence(false);
        recorders.push_back(start(requests.back()));
    }
    ASSERT_TRUE(waitForForm());
    RunLoop::main().runUntil([&] { return server.recorder().requests().size() >= 2; }, std::chrono::seconds(10));
    // The condition is never true, so the loop runs for the full 100 milliseconds and gives a
    // second form time to appear if one were coming.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(TxAuthenticationDialog::shownDialog()->titleForHeaderInSection(0), "office");
    fillAndPress(TxAuthenticationDialog::kLoginTitle);
    for (const auto& recorder : recorders) {
        EXPECT_TRUE(recorder->waitForEnd());
        EXPECT_EQ(recorder->finished, 1);
    }
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(TxAuthenticationDialogTest, AnotherPlaceGetsItsFormAfterTheFirstHasGone) {
    ScriptedHttpPeer first(basicGuard(false, "first"));
    // The two peers differ in port and realm, so an answer for one does not count for the other.
    ScriptedHttpPeer second(basicGuard(false, "second"));
    auto one = requestFor(first.baseUrl() + "/x");
    auto two = requestFor(second.baseUrl() + "/y");
    one->setShouldPresentAuthenticationDialog(true);
    two->setShouldPresentAuthenticationDialog(true);
    auto recorderOne = start(one);
    ASSERT_TRUE(waitForForm());
    // The second request is refused while the first form is still open. It has to wait, and the
    // shown dialog keeps belonging to the first.
    auto recorderTwo = start(two);
    RunLoop::main().runUntil([&] { return second.recorder().requests().size() >= 1; }, std::chrono::seconds(10));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(TxAuthenticationDialog::shownDialog()->request(), one);
    // Cancelling fails only the first request, with an authentication error; the second then gets
    // a form of its own.
    fillAndPress(TxAuthenticationDialog::kCancelTitle);
    EXPECT_TRUE(recorderOne->waitForEnd());
    EXPECT_EQ(one->error()->code(), TxErrorAuthentication);

    // The next form is not there as soon as the first request ends, so the loop runs until it
    // appears.
    RunLoop::main().runUntil([&] { return TxAuthenticationDialog::shownDialog() != nullptr; }, std::chrono::seconds(10));
    ASSERT_TRUE(TxAuthenticationDialog::shownDialog());
    EXPECT_EQ(TxAuthenticationDialog::shownDialog()->request(), two);
    fillAndPress(TxAuthenticationDialog::kLoginTitle);
    EXPECT_TRUE(recorderTwo->waitForEnd());
    EXPECT_EQ(recorderTwo->finished, 1);
}

TEST_F(TxAuthenticationDialogTest, NTLMFormAsksForTheDomainAndPassesItOn) {
    // The responder writes `answers` and the test reads it, so both take the lock. Both objects
    // are declared before the server that refers to them and therefore outlive it.
    std::mutex lock;
    std::vector<std::string> answers;
    ScriptedHttpPeer server([&](const RecordedRequest& request) {
        std::lock_guard guard(lock);
        answers.push_back(request.header("Authorization"));
        return ScriptedReply::withLength(401, "", {{"WWW-Authenticate", "NTLM"}});
    });
    auto request = requestFor(server.baseUrl() + "/intranet");
    request->setShouldPresentAuthenticationDialog(true);
    auto recorder = start(request);
    ASSERT_TRUE(waitForForm());
    auto dialog = TxAuthenticationDialog::shownDialog();
    // NTLM adds a section for the domain. Only the last section carries the note about how the
    // password is sent.
    EXPECT_EQ(dialog->numberOfSections(), 2);
    ASSERT_TRUE(dialog->domainField());
    EXPECT_EQ(dialog->domainField()->placeholder(), "Domain");
    EXPECT_EQ(dialog->titleForFooterInSection(0), "");
    EXPECT_EQ(dialog->titleForFooterInSection(1), TxAuthenticationDialog::kSentSecurelyText);
    // The domain has to be filled in before fillAndPress, which taps the button at the end.
    dialog->domainField()->setText("CORP");
    fillAndPress(TxAuthenticationDialog::kLoginTitle);
    RunLoop::main().runUntil([&] { return server.recorder().requests().size() >= 2; }, std::chrono::seconds(10));
    EXPECT_EQ(request->domain(), "CORP");
    {
        std::lock_guard guard(lock);
        ASSERT_GE(answers.size(), 2u);
        // answers[0] belongs to the request sent before the form was filled in. A result of 0 from
        // rfind means that the second header begins with "NTLM ".
        EXPECT_EQ(answers[1].rfind("NTLM ", 0), 0u);
    }
    // The server never sends its challenge: the form asks again, and Cancel ends it.
    RunLoop::main().runUntil([&] { return TxAuthenticationDialog::shownDialog() != nullptr; }, std::chrono::seconds(10));
    fillAndPress(TxAuthenticationDialog::kCancelTitle);
    EXPECT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
}

// The dialog is built directly and never shown, so no server or hook is needed. The warning
// appears only for Basic over plain http: https encrypts the exchange, and Digest sends a hash
// instead of the password.
TEST(TxAuthenticationDialogFooterTest, FooterTellsWhetherThePasswordTravelsInTheClear) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* footer;
    } cases[] = {
        {"http://files.test/", "Basic", TxAuthenticationDialog::kSentInTheClearText},
        {"https://files.test/", "Basic", TxAuthenticationDialog::kSentSecurelyText},
        {"http://files.test/", "Digest", TxAuthenticationDialog::kSentSecurelyText},
    };
    for (const auto& c : cases) {
        auto request = requestFor(c.url);
        request->setAuthenticationScheme(c.scheme);
        TxAuthenticationDialog dialog(request);
        EXPECT_EQ(dialog.numberOfSections(), 1);
        EXPECT_EQ(dialog.titleForFooterInSection(0), c.footer) << c.url << " " << c.scheme;
    }
}

}  // namespace
