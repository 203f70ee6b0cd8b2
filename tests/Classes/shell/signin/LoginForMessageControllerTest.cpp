// The SMS sign-in screen on the loopback sign-in chain, driven as a user
// would: the number test, the resend countdown, the reactions to the code
// request, the code field and the sign-in with the code from the outbox.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/shell/signin/LoginForMessageController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/text/UIKeyboard.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/testing/ScreenText.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/stores/SecretWitness.h"
#include "support/app/SignInChainFixture.h"
#include "support/ui/VisibleAlerts.h"

using namespace velora;
using namespace velora::app;

namespace {

// Passes the number test but belongs to no subscriber, so the service answers with 2002 and the
// screen reports a failed send. Tests use it when they want the countdown without a code being
// sent.
constexpr const char* kOtherOperatorNumber = "13900139000";

// Runs the real screen against the fixture's loopback services. The host presents a navigation
// controller whose plain first screen stands in for the password screen, and the SMS screen is
// pushed over it. Time moves through the fixture's clock, so the countdown and the fades advance
// when a test calls tick().
class LoginForMessageControllerTest : public testsupport::SignInChainFixture {
protected:
    testsupport::ScreenDriver driver;
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<LoginForMessageController> controller;

    void SetUp() override {
        SignInChainFixture::SetUp();
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        network = platform::net::ManualNetworkFlagsSource::install();
        // The session is a singleton and this flag outlives a form: once it is set, new forms open
        // with the code field enabled. Clearing it here, and again in TearDown, keeps one test's
        // sent code from opening the field in the next.
        session.setIsFirstLoginMesg(false);
        session.setLoginType(std::nullopt);
        session.setGuestUser(std::nullopt);
        driver.keyWindow()->setRootViewController(host);
        navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        host->presentViewController(navigation, false);
        openForm();
    }
    void TearDown() override {
        // The window lets go of the screens and the network source is removed before the base
        // fixture takes down the services those screens talk to.
        driver.keyWindow()->setRootViewController(nullptr);
        platform::net::NetworkFlagsSource::install(nullptr);
        session.setIsFirstLoginMesg(false);
        SignInChainFixture::TearDown();
    }

    // A new SMS sign-in screen pushed over the password screen.
    void openForm() {
        // Pops the previous form first, so the stack stays at two screens however often this is
        // called. The new form has its own countdown, which lets a test ask for another code
        // without waiting for the button to come back.
        if (controller) navigation->popViewControllerAnimated(false);
        controller = std::make_shared<LoginForMessageController>();
        navigation->pushViewController(controller, false);
        pump();
        // The form rises past the screen's top while a field is edited.
        driver.layoutCheck().markMeantToClip(controller->loginForMessage());
        driver.layoutCheck().markMeantToClip(controller->loginForMessage()->subviews().front());
        driver.layoutCheck().markMeantToClip(controller->loginForMessage()->loginTextField());
    }
    LoginForMessageView& form() { return *controller->loginForMessage(); }
    void pump() { testsupport::QuietNetwork::settle(); }
    // Moves the clock in one step and then lets the work that has become due run; without the pump
    // the timers would not yet have acted when the test looks.
    void tick(double seconds) {
        clock->advanceSeconds(seconds);
        pump();
    }
    void typeNumber(const std::string& number) { form().loginTextField()->setText(number); }
    void askForCode(const std::string& number) {
        typeNumber(number);
        driver.tap(*form().getMessagebtn());
    }
    // The overlay stays in place when hidden and is told apart by its alpha, so a fade still under
    // way counts as shown.
    bool overlayShown() const { return controller->progressHUD()->alpha() > 0; }
    // Waits for the alert, then lets the overlay's fade end.
    bool heardAlert(const std::string& message) {
        // Looks for the message among the visible alerts and not for an exact list, and gives
        // false when the wait runs out. The half second afterwards passes in either case, so a
        // caller may test the overlay at once.
        const bool heard = pumpUntil([&] {
            const auto shown = alertMessages();
            return std::find(shown.begin(), shown.end(), message) != shown.end();
        });
        tick(0.5);
        return heard;
    }
    // Gives an empty string when no text has gone to the subscriber.
    std::string sentCode() { return signInService->outbox().lastTextTo(subscriber.account).value_or(""); }
    // A completed sign-in dismisses the navigation controller, so the host presenting nothing is
    // the sign that it went through. A test that signs in twice has to present it again.
    bool signedIn() const { return !host->presentedViewController(); }
};

TEST_F(LoginForMessageControllerTest, TheNumberTestRefusesBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::string number;
        const char* alert;
    };
    // Length is tested before content, in UTF-16 units. Ten digits and the emoji make 10 + 2 = 12
    // and get the wrong-number alert, while ten digits and a newline, an ampersand or a
    // right-to-left mark make 11 and fall through to the foreign-number alert. So do the 130 and
    // 153 numbers and the full-width digits, which are eleven units long.
    const Case cases[] = {
        {"empty", "", LoginForMessageView::kEmptyNumberMessage},
        {"ten digits", "1380013800", LoginForMessageView::kWrongNumberMessage},
        {"130", "13000130000", LoginForMessageView::kForeignNumberMessage},
        {"153", "15300153000", LoginForMessageView::kForeignNumberMessage},
        {"full-width digits", "１３８００１３８０００", LoginForMessageView::kForeignNumberMessage},
        {"a surrogate pair makes twelve units", "1380013800😀", LoginForMessageView::kWrongNumberMessage},
        {"ampersand", "1380013800&", LoginForMessageView::kForeignNumberMessage},
        {"percent and equals", "13800%3D800", LoginForMessageView::kForeignNumberMessage},
        {"newline", "1380013800\n", LoginForMessageView::kForeignNumberMessage},
        {"right-to-left mark", "\u200f1380013800", LoginForMessageView::kForeignNumberMessage},
        {"ten thousand digits", std::string(10000, '1'), LoginForMessageView::kWrongNumberMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        askForCode(c.number);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.alert});
        EXPECT_FALSE(form().isCountingDown());
        testsupport::dismissVisibleAlerts();
    }
    // After the whole run the server has recorded no request, so the refusals came from the form
    // itself.
    EXPECT_TRUE(server.recorder().requests().empty());
}

TEST_F(LoginForMessageControllerTest, OperatorNumbersStartTheCountdownAndAskTheService) {
    for (const char* number : {"13400134000", "14700147000", "18800188000", "15900159000", "18200182000"}) {
        SCOPED_TRACE(number);
        openForm();
        askForCode(number);
        EXPECT_TRUE(form().isCountingDown());
        // The alert comes from the service's answer, which proves that the number got past the
        // form's own test. The numbers need no account for that.
        ASSERT_TRUE(heardAlert(LoginForMessageController::kSendFailedMessage)) << "no such subscriber: 2002";
        testsupport::dismissVisibleAlerts();
    }
}

TEST_F(LoginForMessageControllerTest, TheCountdownRunsFiftyNineTicksEvenWhenTheRequestFails) {
    askForCode(kOtherOperatorNumber);
    UIButton& button = *form().getMessagebtn();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.currentTitle(), "59");
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSendFailedMessage));
    // Waiting for the alert moves the clock on, past a tick on a slow turn.
    const int shown = std::stoi(button.currentTitle());
    ASSERT_GE(shown, 57);
    // Starting from the title seen after the alert, each second takes one off. A count from 59
    // reaches 1 after 58 ticks, and the tick below is the 59th, which brings back the resend title
    // and enables the button.
    for (int left = shown - 1; left >= 1; --left) {
        tick(1);
        ASSERT_EQ(button.currentTitle(), std::to_string(left));
        ASSERT_FALSE(button.isEnabled());
    }
    tick(1);
    EXPECT_EQ(button.currentTitle(), LoginForMessageView::kResendTitle);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(form().isCountingDown());
    // Five more seconds must change nothing: a timer still running would go on rewriting the
    // title.
    tick(5);
    EXPECT_EQ(button.currentTitle(), LoginForMessageView::kResendTitle);
}

TEST_F(LoginForMessageControllerTest, TheCodeRequestsAnswerHidesTheOverlayAndTellsTheOutcome) {
    struct Case {
        const char* name;
        std::function<void(LoginForMessageControllerTest&)> arrange;
        std::string number;
        const char* alert;
    };
    // The order matters. The second case fails because the first has just sent a code to the same
    // subscriber, and the last one stops the server, after which no case could get an answer.
    const Case cases[] = {
        {"sent", {}, subscriber.account, LoginForMessageController::kSentMessage},
        {"second code within the resend interval (9431)", {}, subscriber.account,
         LoginForMessageController::kSendFailedMessage},
        {"not a subscriber (2002)", {}, kOtherOperatorNumber, LoginForMessageController::kSendFailedMessage},
        {"no exchange (-1)", [](LoginForMessageControllerTest& t) { t.server.stop(); }, subscriber.account,
         LoginForMessageController::kSendBrokenMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        if (c.arrange) c.arrange(*this);
        askForCode(c.number);
        EXPECT_TRUE(overlayShown());
        ASSERT_TRUE(heardAlert(c.alert));
        EXPECT_FALSE(overlayShown());
        testsupport::dismissVisibleAlerts();
    }
    // Of the four cases only the first delivered a text.
    EXPECT_EQ(signInService->outbox().messages().size(), 1u);
}

TEST_F(LoginForMessageControllerTest, TheBusyEndOfTheChainOnlyHidesTheOverlay) {
    askForCode(subscriber.account);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
    testsupport::dismissVisibleAlerts();
    for (int type : {1015, 1001, 1010}) {
        // The overlay is put up by hand because the handler is called directly, with no request
        // before it to show one. Each type must take it down again and do nothing else: no alert
        // and no sign-in.
        controller->progressHUD()->show(false);
        controller->updataLoginValue(type, 200000503);
        tick(0.5);
        EXPECT_FALSE(overlayShown()) << type;
    }
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_FALSE(signedIn());
}

TEST_F(LoginForMessageControllerTest, TheCodeFieldOpensWithTheFirstSentCodeAndStaysOpenInNewForms) {
    EXPECT_FALSE(form().messageCodeTextf()->isUserInteractionEnabled());
    EXPECT_TRUE(form().messageCodeTextf()->isSecureTextEntry());
    askForCode(kOtherOperatorNumber);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSendFailedMessage));
    // Asking is not enough to open the field; it takes an answer that a code was sent.
    EXPECT_FALSE(form().messageCodeTextf()->isUserInteractionEnabled()) << "a failed request opens nothing";
    testsupport::dismissVisibleAlerts();

    openForm();
    askForCode(subscriber.account);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
    EXPECT_TRUE(form().messageCodeTextf()->isUserInteractionEnabled());
    EXPECT_TRUE(session.isFirstLoginMesg());
    // The new form has sent nothing itself. Its field is open because the session's flag, set by
    // the earlier success, is read when a form is made.
    openForm();
    EXPECT_TRUE(form().messageCodeTextf()->isUserInteractionEnabled());
}

TEST_F(LoginForMessageControllerTest, TheCodeFromTheOutboxSignsInAndClosesTheSignIn) {
    // A remembered password and an autoLogin of "0" are laid down beforehand so that the checks at
    // the end can tell "left alone" from "never there".
    RememberedPassword::save(subscriber.account, "kept");
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(Value("0"), "autoLogin");
    askForCode(subscriber.account);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
    testsupport::dismissVisibleAlerts();

    driver.typeInto(*form().messageCodeTextf(), sentCode());
    EXPECT_EQ(platform::ui::testing::ScreenText::textOf(*form().messageCodeTextf()), "******");
    driver.tap(*driver.viewWithText("登  录"));
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(pumpUntil([&] { return signedIn(); }));

    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(session.loginType(), "1");
    EXPECT_EQ(session.online(), "1");
    EXPECT_EQ(session.guestUser(), "1");
    EXPECT_EQ(defaults.stringForKey("userName"), Value(subscriber.account));
    EXPECT_EQ(defaults.stringForKey("loginType"), Value("1"));
    EXPECT_EQ(defaults.objectForKey("autoLogin"), Value("0")) << "left as it was";
    // Signing in with a code writes the user name and the login type but no password entry.
    EXPECT_EQ(defaults.objectForKey("password"), Value());
    EXPECT_EQ(RememberedPassword::read(subscriber.account), "kept") << "the keychain is untouched";
    EXPECT_TRUE(alertMessages().empty());
    RememberedPassword::forget(subscriber.account);
}

TEST_F(LoginForMessageControllerTest, TheSmsCodeReachesNoFileAndNoLog) {
    // Made before the code is requested, so that it covers the whole life of the code, from
    // request to finished sign-in.
    testsupport::SecretWitness witness;
    askForCode(subscriber.account);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
    testsupport::dismissVisibleAlerts();
    const std::string code = sentCode();
    form().messageCodeTextf()->setText(code);
    driver.tap(*driver.viewWithText("登  录"));
    ASSERT_TRUE(pumpUntil([&] { return signedIn(); }));
    settle();
    const auto places = witness.places();
    // Makes sure that a real six-character code is searched for, and not the empty string that
    // sentCode() gives when no text arrived.
    ASSERT_EQ(code.size(), 6u);
    for (const auto& [place, text] : places) EXPECT_EQ(text.find(code), std::string::npos) << place;
}

TEST_F(LoginForMessageControllerTest, TheSignInTestsOnlyLengthsAndSendsAnyElevenAndSix) {
    struct Case {
        const char* name;
        std::string number;
        std::string code;
        const char* alert;
    };
    // The last number has eleven units and its code six, counting the newline in each, so both
    // pass the length tests and go to the service, which refuses them. The same number would fail
    // the stricter test made before a code is requested. The other two are one short and stop at
    // the form.
    const Case cases[] = {
        {"short number", "1380013800", "123456", LoginForMessageView::kWrongNumberMessage},
        {"five-digit code", subscriber.account, "12345", LoginForMessageView::kWrongCodeLengthMessage},
        {"foreign number, hostile code", "13000&=%\n00", "1&%=\n2", LoginForMessageController::kSignInFailedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeNumber(c.number);
        form().messageCodeTextf()->setText(c.code);
        driver.tap(*driver.viewWithText("登  录"));
        ASSERT_TRUE(heardAlert(c.alert));
        EXPECT_FALSE(overlayShown());
        testsupport::dismissVisibleAlerts();
    }
    EXPECT_FALSE(signedIn());
}

TEST_F(LoginForMessageControllerTest, FiveWrongCodesKillTheCode) {
    askForCode(subscriber.account);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
    testsupport::dismissVisibleAlerts();
    const std::string code = sentCode();
    // The code is random to the test, so the wrong one is chosen to differ from it: "000000"
    // unless that happens to be the code.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        // Attempts 0 to 4 send the wrong code and attempt 5 the right one. That the sixth fails as
        // well shows that the five failures used the code up.
        form().messageCodeTextf()->setText(attempt < 5 ? wrong : code);
        controller->getUserName(subscriber.account, form().messageCodeTextf()->text());
        ASSERT_TRUE(heardAlert(LoginForMessageController::kSignInFailedMessage));
        EXPECT_FALSE(overlayShown());
        testsupport::dismissVisibleAlerts();
    }
    EXPECT_FALSE(signedIn());
    EXPECT_NE(session.loginType(), "1");
}

TEST_F(LoginForMessageControllerTest, TheSignInCompletesOnTheSecondOfDiskSizeAndSyncFolderInEitherOrder) {
    for (const bool diskSizeFirst : {true, false}) {
        SCOPED_TRACE(diskSizeFirst ? "disk size first" : "sync folder first");
        openForm();
        // A known "0" marks the sign-in as incomplete; it turns to "1" only when both answers are
        // in, so reading it after the first answer shows whether the screen finished too early.
        UserDefaults::standardUserDefaults().setObject(Value("0"), "loginType");
        if (diskSizeFirst) {
            controller->updataLoginValue(6000, 0);
        } else {
            // A failure still counts as the sync folder's answer: the sign-in goes on without the
            // folder and without an alert.
            controller->creatsynDirFailHandle(-1);
        }
        EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("loginType"), Value("0")) << "not on the first";
        if (diskSizeFirst) {
            controller->creatsynDirHandle(Value());
        } else {
            controller->updataLoginValue(6000, 0);
        }
        EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("loginType"), Value("1"));
        EXPECT_TRUE(alertMessages().empty()) << "a failed sync folder is no alert";
        ASSERT_TRUE(pumpUntil([&] { return signedIn(); }));
        // The completed sign-in dismissed the navigation controller, so it is presented again for
        // the next round.
        host->presentViewController(navigation, false);
        pump();
    }
}

// Over the loopback: whichever of the two replies comes last (the disk size,
// or the sync folder's listing), the sign-in waits for it.
TEST_F(LoginForMessageControllerTest, TheSignInWaitsForTheHeldOneOfDiskSizeAndSyncFolder) {
    auto& hold = cloud->replyHold();
    for (const char* held : {"getDiskInfo", "getDisk"}) {
        SCOPED_TRACE(held);
        openForm();
        // The second round asks for a code for the same subscriber and would be refused if it fell
        // within the resend interval of the first.
        tick(60);
        askForCode(subscriber.account);
        ASSERT_TRUE(heardAlert(LoginForMessageController::kSentMessage));
        testsupport::dismissVisibleAlerts();
        // Set after the code has been sent and before the sign-in starts, so the hold meets the
        // sign-in's own exchange.
        hold.hold(held);
        driver.typeInto(*form().messageCodeTextf(), sentCode());
        driver.tap(*driver.viewWithText("登  录"));
        ASSERT_TRUE(pumpUntil([&] { return hold.holding() == 1; }));
        // Lets the other exchanges finish while the held one stays open. Without this wait, the
        // check that the user is not yet signed in could pass merely because the other reply had
        // not come either.
        ASSERT_TRUE(testsupport::QuietNetwork::settleExchanges(hold.holding()));
        EXPECT_FALSE(signedIn()) << "waits for the held reply";
        hold.release();
        ASSERT_TRUE(pumpUntil([&] { return signedIn(); }));
        tick(1);
        host->presentViewController(navigation, false);
        pump();
    }
}

TEST_F(LoginForMessageControllerTest, AFormThatGoesMidCountdownLeavesNoTimerOrObserverBehind) {
    askForCode(kOtherOperatorNumber);
    ASSERT_TRUE(heardAlert(LoginForMessageController::kSendFailedMessage));
    testsupport::dismissVisibleAlerts();
    const std::weak_ptr<LoginForMessageView> gone = controller->loginForMessage();
    const std::weak_ptr<LoginForMessageController> goneController = controller;
    navigation->popViewControllerAnimated(false);
    // The fixture's own pointer has to go too, or the controller and its form would stay alive
    // after the pop and the weak pointers could not expire.
    controller = nullptr;
    pump();
    EXPECT_TRUE(gone.expired()) << "the countdown holds the form weakly";
    EXPECT_TRUE(goneController.expired());
    // Sixty seconds outlast what is left of the countdown, so a leftover timer would fire here;
    // the keyboard notification does the same for a leftover observer.
    tick(60);
    NotificationCenter::defaultCenter().post(UIKeyboard::kWillHideNotification);
    pump();
}

TEST_F(LoginForMessageControllerTest, TheReturnAreaGoesBackToThePasswordScreen) {
    // A tap by position, at (625, 242), because the return area is reached here as a place on the
    // screen and not through a control.
    driver.tapAt({525 + 100, 220 + 22});
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
}

// Under the status bar, as the application shows it.
TEST_F(LoginForMessageControllerTest, TheFormRisesWhileAFieldIsEditedAndComesBackToWhereItWas) {
    const CGPoint resting = form().center();
    EXPECT_EQ(form().frame(), controller->view()->bounds());
    driver.tap(*form().loginTextField());
    tick(0.3);
    EXPECT_EQ(form().center(), (CGPoint{resting.x, resting.y - LoginForMessageView::kEditingLift}));
    // Moves the focus straight to the second field without giving it up first. The form must stay
    // at a single lift; adding another would leave it twice kEditingLift above its resting place.
    ASSERT_TRUE(form().messageCodeTextf()->becomeFirstResponder());
    tick(0.3);
    EXPECT_EQ(form().center(), (CGPoint{resting.x, resting.y - LoginForMessageView::kEditingLift})) << "the next field";
    form().messageCodeTextf()->resignFirstResponder();
    tick(0.3);
    EXPECT_EQ(form().center(), resting);
}

TEST_F(LoginForMessageControllerTest, WithoutNetworkNothingIsAsked) {
    network->setFlags(0);
    askForCode(subscriber.account);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{LoginForMessageView::kNoNetworkMessage});
    testsupport::dismissVisibleAlerts();
    // The form and the controller each test the network and have their own message, so the sign-in
    // is called directly to reach the controller's. Neither path may leave the overlay up or send
    // a request.
    controller->getUserName(subscriber.account, "123456");
    EXPECT_EQ(alertMessages(), std::vector<std::string>{LoginForMessageController::kNoNetworkMessage});
    tick(0.5);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(server.recorder().requests().empty());
}

}  // namespace
