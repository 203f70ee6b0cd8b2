/*
 * Runs the authentication form from the peer's challenge to the request's end. Scripted servers
 * and proxies answer 401 or 407, the installed user interface hooks put up the form, and the
 * driver types and taps in it while simulated time is pumped. The shown dialog is a single shared
 * one, so the helpers fetch it anew each time, and tests wait for one form to go before they look
 * for the next. Layout, wording and rotation are checked on the same form, and a last test covers
 * the case with no window.
 */
#include "transport/ui/TxAuthenticationDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "platform/foundation/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/UIScreen.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/ui_testing/ScreenDriver.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"
#include "transport/TxUserInterfaceHooks.h"
#include "transport/ui/TxUserInterface.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;
using velora::transport::ui::TxAuthenticationDialog;
using velora::transport::ui::TxUserInterface;

namespace {

// Only a name for the form to show or for a proxy to be asked about; no test here runs a server
// under it.
constexpr const char* kOrigin = "http://origin.test/page";

// A server (or, with `proxy`, a proxy) that wants Basic "Basic dXNlcjpwdw==" (user:pw).
ScriptedHttpPeer::Responder basicGuard(bool proxy, const std::string& realm = "office") {
    // Captures by value, since the responder outlives this call. The same check serves both roles:
    // as a proxy it reads Proxy-Authorization and refuses with 407, as a server it reads
    // Authorization and refuses with 401.
    return [proxy, realm](const RecordedRequest& request) {
        if (request.header(proxy ? "Proxy-Authorization" : "Authorization") == "Basic dXNlcjpwdw==") {
            return ScriptedReply::withLength(200, "welcome");
        }
        return ScriptedReply::withLength(proxy ? 407 : 401, "",
                                         {{proxy ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic realm=\"" + realm + "\""}});
    };
}

class TxAuthenticationDialogTest : public ::testing::Test {
protected:
    // The session is cleared so that credentials left by an earlier test cannot answer a challenge
    // before a form appears. The key window must exist before a request is challenged: without one
    // the request fails instead of showing a form.
    void SetUp() override {
        TxSessionStore::clearSession();
        TxUserInterface::install();
        driver.keyWindow();
    }
    // A test that stopped at a failed assertion may leave its form up. It is dismissed and given a
    // second of simulated time to slide out before the hooks go, so the next test starts with no
    // form shown.
    void TearDown() override {
        if (TxAuthenticationDialog::shownDialog()) {
            TxAuthenticationDialog::dismissShownDialog();
            driver.advance(1);
        }
        TxUserInterfaceHooks::install({});
        Device::current().restoreDefaults();
    }

    // The recorder is attached before the request starts, so that no report can be missed.
    std::shared_ptr<RequestReportRecorder> start(const TxHTTPRequestRef& request) {
        auto recorder = RequestReportRecorder::attach(*request);
        request->startAsynchronous();
        return recorder;
    }

    // The form, once it has slid in.
    std::shared_ptr<TxAuthenticationDialog> waitForForm() {
        // The result of the wait is not looked at: if no form comes, the function returns null and
        // the caller's ASSERT_TRUE fails. A form counts as there only once it has a presenting
        // controller; the half second after that lets its slide finish.
        ClockedPump::until(driver, [] {
            auto dialog = TxAuthenticationDialog::shownDialog();
            return dialog && dialog->presentingViewController();
        });
        driver.advance(0.5);
        return TxAuthenticationDialog::shownDialog();
    }
    // Success and failure both count as a report, so callers check afterwards which of the two it
    // was.
    bool waitForEnd(const RequestReportRecorder& recorder) {
        return ClockedPump::until(driver, [&] { return recorder.reports() > 0; });
    }
    bool waitUntilGone() {
        return ClockedPump::until(driver, [] { return !TxAuthenticationDialog::shownDialog(); });
    }
    UINavigationItem& barItem(const TxAuthenticationDialog& dialog) { return *dialog.navigationBar()->topItem(); }
    // Login is the right bar button and Cancel the left one. The domain field is not touched, so a
    // test that needs a domain types it before calling this. A failed assertion here leaves only
    // this helper, not the test.
    void fillAndPress(bool login, const std::string& user = "user", const std::string& password = "pw") {
        auto dialog = TxAuthenticationDialog::shownDialog();
        ASSERT_TRUE(dialog);
        driver.typeInto(*dialog->usernameField(), user);
        driver.typeInto(*dialog->passwordField(), password);
        UINavigationItem& item = barItem(*dialog);
        driver.tapBarItem(login ? *item.rightBarButtonItem() : *item.leftBarButtonItem());
    }
    // Asks the dialog as its table would. nullopt means the section has no header, which is
    // different from one with no text.
    std::optional<std::string> header(TxAuthenticationDialog& dialog, int section) {
        return dialog.tableViewTitleForHeaderInSection(*dialog.tableView(), section);
    }
    std::optional<std::string> footer(TxAuthenticationDialog& dialog, int section) {
        return dialog.tableViewTitleForFooterInSection(*dialog.tableView(), section);
    }

    ScreenDriver driver;
};

TEST_F(TxAuthenticationDialogTest, ProxyFormIsAFormSheetOnATabletAndItsLoginCarriesTheRequest) {
    ScriptedHttpPeer proxy(basicGuard(true));
    // The origin's host is never contacted by name: the request goes to the proxy, which gives the
    // 200 itself once it sees the right login.
    auto request = requestFor(kOrigin);
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    auto recorder = start(request);
    auto dialog = waitForForm();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->type(), TxAuthenticationDialog::kProxyCredentials);
    EXPECT_EQ(dialog->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
    EXPECT_EQ(dialog->view()->bounds().size, UIViewController::kFormSheetSize);
    UINavigationItem& item = barItem(*dialog);
    EXPECT_EQ(item.title(), "127.0.0.1");
    EXPECT_EQ(item.prompt(), "");  // landscape
    EXPECT_EQ(item.leftBarButtonItem()->systemItem(), UIBarButtonSystemItem::Cancel);
    EXPECT_EQ(item.rightBarButtonItem()->title(), "Login");
    EXPECT_EQ(item.rightBarButtonItem()->style(), UIBarButtonItemStyle::Done);
    EXPECT_EQ(dialog->navigationBar()->frame().size.height, UINavigationBar::kHeight);
    // The table begins where the 44-point bar ends and fills the rest of the sheet: 44 + 576 = 620
    // points high, 540 wide.
    EXPECT_EQ(dialog->tableView()->frame(), (CGRect{{0, 44}, {540, 576}}));
    EXPECT_EQ(dialog->tableView()->style(), UITableViewStyle::Grouped);
    EXPECT_EQ(dialog->numberOfSectionsInTableView(*dialog->tableView()), 1);
    EXPECT_EQ(dialog->tableViewHeightForHeaderInSection(*dialog->tableView(), 0), 54);
    EXPECT_EQ(footer(*dialog, 0), TxAuthenticationDialog::kSentInTheClearText);
    EXPECT_EQ(dialog->usernameField()->placeholder(), "User");
    EXPECT_TRUE(dialog->usernameField()->isFirstResponder());
    EXPECT_EQ(dialog->passwordField()->placeholder(), "Password");
    EXPECT_TRUE(dialog->passwordField()->isSecureTextEntry());
    EXPECT_FALSE(dialog->domainField());
    EXPECT_EQ(dialog->tableView()->contentInset(), UIEdgeInsets{});  // the sheet moves instead

    fillAndPress(true);
    ASSERT_TRUE(waitForEnd(*recorder));
    EXPECT_EQ(recorder->finished, 1);
    // The login must end up in the request's proxy credentials, the fields that belong to the 407,
    // and not merely let the request through.
    EXPECT_EQ(request->proxyUsername(), "user");
    EXPECT_TRUE(waitUntilGone());
}

// Two places, two requests each: one form per place, the second after the
// first has gone; Login answers both of its place, Cancel fails both.
TEST_F(TxAuthenticationDialogTest, EachPlaceGetsOneFormWhoseAnswerServesEveryRequestThatSharesIt) {
    ScriptedHttpPeer first(basicGuard(false, "first"));
    ScriptedHttpPeer second(basicGuard(false, "second"));
    std::vector<TxHTTPRequestRef> requests;
    std::vector<std::shared_ptr<RequestReportRecorder>> recorders;
    for (const std::string& url : {first.baseUrl() + "/a", first.baseUrl() + "/b", second.baseUrl() + "/c",
                                  second.baseUrl() + "/d"}) {
        requests.push_back(requestFor(url));
        requests.back()->setShouldPresentAuthenticationDialog(true);
        requests.back()->setUseSessionPersistence(false);
        recorders.push_back(start(requests.back()));
    }
    auto dialog = waitForForm();
    ASSERT_TRUE(dialog);
    // Waits until both peers have seen both of their requests, so that all four requests have been
    // sent before the form is answered. The short advance after it gives the later challenges time
    // to arrive, and they must not replace the form already shown.
    ASSERT_TRUE(ClockedPump::until(driver, [&] {
        return first.recorder().requests().size() >= 2 && second.recorder().requests().size() >= 2;
    }));
    driver.advance(0.2);
    ASSERT_EQ(dialog, TxAuthenticationDialog::shownDialog());
    // Which server's challenge arrives first is not fixed, so the test finds out from the dialog's
    // request and works out the remaining expectations from that.
    const bool firstShown = dialog->request() == requests[0] || dialog->request() == requests[1];
    EXPECT_EQ(header(*dialog, 0), firstShown ? "first" : "second");

    fillAndPress(true);
    // Index of the first request of the answered place: 0 for requests 0 and 1, or 2 for requests
    // 2 and 3.
    const std::size_t answered = firstShown ? 0 : 2;
    for (std::size_t i : {answered, answered + 1}) {
        ASSERT_TRUE(waitForEnd(*recorders[i])) << i;
        EXPECT_EQ(recorders[i]->finished, 1) << i;
    }
    // Without this wait, waitForForm could return the answered form while it is still sliding out.
    ASSERT_TRUE(ClockedPump::until(driver, [&] { return TxAuthenticationDialog::shownDialog() != dialog; }));
    auto next = waitForForm();
    ASSERT_TRUE(next);
    EXPECT_NE(next, dialog);
    EXPECT_EQ(header(*next, 0), firstShown ? "second" : "first");
    fillAndPress(false);
    // The other pair of requests: with answered at 0 this gives 2 and 3, with answered at 2 it
    // gives 0 and 1.
    for (std::size_t i : {2 - answered, 3 - answered}) {
        ASSERT_TRUE(waitForEnd(*recorders[i])) << i;
        ASSERT_TRUE(requests[i]->error()) << i;
        EXPECT_EQ(requests[i]->error()->code(), TxErrorAuthentication) << i;
    }
    ASSERT_TRUE(waitUntilGone());
    // Leaves time for a third form to appear, which must not happen once both places have been
    // dealt with.
    driver.advance(0.5);
    EXPECT_FALSE(TxAuthenticationDialog::shownDialog());
}

TEST_F(TxAuthenticationDialogTest, NTLMFormAsksForTheDomainAndPassesItOn) {
    // The responder runs on the server's side while the test reads on its own, hence the lock
    // around each use of the answers. Both are declared before the server, so they outlive the
    // responder that refers to them.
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
    auto dialog = waitForForm();
    ASSERT_TRUE(dialog);
    UITableView& table = *dialog->tableView();
    // NTLM adds a second section holding just the domain row. The two sections read as one block:
    // no footer under the first, no header over the second, heights of 0 between them, and the
    // password note below the last.
    EXPECT_EQ(dialog->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(dialog->tableViewNumberOfRowsInSection(table, 1), 1);
    ASSERT_TRUE(dialog->domainField());
    EXPECT_EQ(dialog->domainField()->placeholder(), "Domain");
    EXPECT_EQ(header(*dialog, 1), std::nullopt);
    EXPECT_EQ(dialog->tableViewHeightForHeaderInSection(table, 1), 0);
    EXPECT_EQ(footer(*dialog, 0), std::nullopt);
    EXPECT_EQ(dialog->tableViewHeightForFooterInSection(table, 0), 0);
    EXPECT_EQ(footer(*dialog, 1), TxAuthenticationDialog::kSentSecurelyText);
    EXPECT_EQ(dialog->tableViewHeightForFooterInSection(table, 1), 30);
    // Has to come before fillAndPress, which taps Login as its last step.
    driver.typeInto(*dialog->domainField(), "CORP");
    fillAndPress(true);
    ASSERT_TRUE(ClockedPump::until(driver, [&] { return server.recorder().requests().size() >= 2; }));
    EXPECT_EQ(request->domain(), "CORP");
    {
        std::lock_guard guard(lock);
        // answers[0] is the first request, sent before the form was filled in; answers[1] is the
        // one sent after Login. rfind with position 0 can match only at the start, so this tests
        // for the prefix "NTLM ".
        EXPECT_EQ(answers[1].rfind("NTLM ", 0), 0u);
    }
    // The server never sends its challenge: the form asks again, and Cancel ends it.
    ASSERT_TRUE(ClockedPump::until(driver, [&] { return TxAuthenticationDialog::shownDialog() != dialog; }));
    ASSERT_TRUE(waitForForm());
    fillAndPress(false);
    ASSERT_TRUE(waitForEnd(*recorder));
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
}

TEST_F(TxAuthenticationDialogTest, FooterTellsWhetherThePasswordTravelsInTheClear) {
    // Basic over plain HTTP is the one combination whose footer warns. The address in capitals
    // checks that the scheme is compared without regard to case; Digest and NTLM count as secure
    // even over HTTP, because they do not send the password itself.
    struct Case {
        const char* url;
        const char* scheme;
        int sections;
        const char* footer;
    } cases[] = {
        {"http://files.test/", "Basic", 1, TxAuthenticationDialog::kSentInTheClearText},
        {"HTTPS://files.test/", "Basic", 1, TxAuthenticationDialog::kSentSecurelyText},
        {"http://files.test/", "Digest", 1, TxAuthenticationDialog::kSentSecurelyText},
        {"http://files.test/", "NTLM", 2, TxAuthenticationDialog::kSentSecurelyText},
    };
    for (const auto& c : cases) {
        auto request = requestFor(c.url);
        request->setAuthenticationScheme(c.scheme);
        // The dialog is built but never presented; its table methods answer from the request
        // alone, so a bare table is enough as their argument.
        auto dialog = TxAuthenticationDialog::dialogForRequest(request);
        UITableView table;
        EXPECT_EQ(dialog->numberOfSectionsInTableView(table), c.sections) << c.scheme;
        // The note stands under the last section, which is index 0 for one section and index 1 for
        // NTLM's two.
        EXPECT_EQ(dialog->tableViewTitleForFooterInSection(table, c.sections - 1), c.footer) << c.url << " " << c.scheme;
    }
}

// On a phone the form fills the screen, makes room for the keyboard and
// shows its prompt only while the device stands upright.
TEST_F(TxAuthenticationDialogTest, OnAPhoneThePromptShowsInPortraitOnlyAndTheTableMakesRoomForTheKeyboard) {
    // The idiom must be set before the form is made, since it decides between full screen and form
    // sheet. TearDown puts the device back to its defaults.
    Device::current().setUserInterfaceIdiom(Device::UserInterfaceIdiom::Phone);
    // Sets each bit of the mask, so no orientation used below is refused.
    UIApplication::sharedApplication().setSupportedInterfaceOrientations(~0u);
    UIDevice& device = UIDevice::currentDevice();
    device.setOrientation(UIDeviceOrientation::Portrait);
    auto request = requestFor(kOrigin);
    request->setAuthenticationRealm("office");
    TxAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = waitForForm();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(dialog->modalPresentationStyle(), UIModalPresentationStyle::FullScreen);
    EXPECT_EQ(barItem(*dialog).prompt(), TxAuthenticationDialog::kServerPrompt);
    EXPECT_EQ(barItem(*dialog).title(), "origin.test");
    EXPECT_EQ(dialog->navigationBar()->frame().size.height, UINavigationBar::kHeightWithPrompt);
    // The bar with a prompt is 30 points higher than the one without, so the table starts at 74
    // here and at 44 after the turn to landscape.
    EXPECT_EQ(dialog->tableView()->frame().origin.y, 74);
    EXPECT_EQ(dialog->tableViewHeightForHeaderInSection(*dialog->tableView(), 0), 30);
    // On the phone the form cannot move out of the keyboard's way, so the table gets the
    // keyboard's height as its bottom inset, and the scroll indicator the same.
    const CGFloat keyboard = UIKeyboard::shared().shownFrame().size.height;
    EXPECT_TRUE(UIKeyboard::shared().isVisible());
    EXPECT_EQ(dialog->tableView()->contentInset(), (UIEdgeInsets{0, 0, keyboard, 0}));
    EXPECT_EQ(dialog->tableView()->scrollIndicatorInsets(), (UIEdgeInsets{0, 0, keyboard, 0}));

    // The form turns with the device, upright on the landscape screen.
    const CGRect application = UIScreen::mainScreen().applicationFrame();
    device.setOrientation(UIDeviceOrientation::LandscapeLeft);
    driver.advance(0.5);
    EXPECT_EQ(barItem(*dialog).prompt(), "");
    EXPECT_EQ(dialog->navigationBar()->frame().size.height, UINavigationBar::kHeight);
    EXPECT_EQ(dialog->tableView()->frame().origin.y, 44);
    EXPECT_TRUE(dialog->view()->transform().isIdentity());
    EXPECT_EQ(dialog->view()->frame(), application);
    device.setOrientation(UIDeviceOrientation::Portrait);
    driver.advance(0.5);
    EXPECT_EQ(barItem(*dialog).prompt(), TxAuthenticationDialog::kServerPrompt);
    // In portrait the view is turned by its transform, so its own bounds have width and height
    // swapped against the screen, while its frame still covers the application frame.
    EXPECT_EQ(dialog->view()->bounds().size, (CGSize{application.size.height, application.size.width}));
    const CGRect turned = dialog->view()->frame();
    // The frame of a rotated view comes out of floating-point trigonometry, so it is rounded
    // before it is compared exactly.
    EXPECT_EQ((CGRect{{std::round(turned.origin.x), std::round(turned.origin.y)},
                      {std::round(turned.size.width), std::round(turned.size.height)}}),
              application);
    TxAuthenticationDialog::dismissShownDialog();
    EXPECT_TRUE(waitUntilGone());
}

// A realm is the peer's text: one line, whatever it holds, and the form
// still lays out.
TEST_F(TxAuthenticationDialogTest, LongRealmWithControlCharactersShowsOnOneLine) {
    // The repeated piece is 15 bytes long, and 334 of them make 5010, the first multiple of 15 to
    // reach 5000. It mixes line breaks, a tab, other control bytes and the two-byte UTF-8 form of
    // U+0085.
    std::string realm;
    while (realm.size() < 5000) realm += "line\none\r\t\x01\x7f\xc2\x85 ";
    // The header's one line ends where the form does.
    driver.layoutCheck().markMeantToClipWhere([](const UIView& view) {
        // Only the realm's own label is excused from the clipping check, known by its cleaned
        // text, in which the first line break has become a space. Clipping elsewhere still shows
        // up in the findings.
        auto label = dynamic_cast<const UILabel*>(&view);
        return label && label->text().starts_with("line one");
    });
    auto request = requestFor(kOrigin);
    request->setAuthenticationRealm(realm);
    TxAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = waitForForm();
    ASSERT_TRUE(dialog);
    auto shown = header(*dialog, 0);
    ASSERT_TRUE(shown);
    // The single-byte controls are replaced one for one, while the two bytes of U+0085 become one,
    // so each piece loses a byte: 5010 - 334 = 4676. Nothing is cut off; the label merely clips
    // what it cannot show.
    EXPECT_EQ(shown->size(), realm.size() - realm.size() / 15);
    EXPECT_EQ(shown->find_first_of("\n\r\t\x01\x7f"), std::string::npos);
    EXPECT_EQ(shown->find("\xc2\x85"), std::string::npos);
    EXPECT_EQ(driver.layoutFindings(), "");
    TxAuthenticationDialog::dismissShownDialog();
    EXPECT_TRUE(waitUntilGone());
}

}  // namespace

namespace {

// With no window to show on, nobody could answer: the request fails as one
// without credentials instead of waiting for ever, and the next form may come.
TEST(TxAuthenticationDialogWithoutWindowTest, RequestFailsWithTheAuthenticationError) {
    // A plain TEST rather than the fixture, whose SetUp would create the key window that must be
    // missing here.
    ScreenDriver driver;
    TxSessionStore::clearSession();
    TxUserInterface::install();
    ASSERT_TRUE(UIApplication::sharedApplication().windows().empty());
    ScriptedHttpPeer server(basicGuard(false));
    auto request = requestFor(server.baseUrl() + "/a");
    request->setShouldPresentAuthenticationDialog(true);
    auto recorder = RequestReportRecorder::attach(*request);
    request->startAsynchronous();
    EXPECT_TRUE(ClockedPump::until(driver, [&] { return recorder->reports() > 0; }));
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
    EXPECT_FALSE(TxAuthenticationDialog::shownDialog());
    // There is no fixture to undo the installation, so the test removes the hooks itself.
    TxUserInterfaceHooks::install({});
}

}  // namespace
