// Registration and password recovery: the two form sheets of the sign-in
// screen, the new-password screen and the in-application web page, with the
// platform's message composer and address opener switched as each case needs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/session/signin/SignInSettings.h"
#include "Classes/shell/signin/InputPasswordViewController.h"
#include "Classes/shell/signin/RetrievePasswordViewController.h"
#include "Classes/shell/signin/UserRegisterViewController.h"
#include "Classes/shell/signin/WebRegisterViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/testing/ScreenText.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/ScriptedHttpPeer.h"

using namespace velora;
using namespace velora::app;

namespace {

// Gives each case an empty host controller on the key window, a reachable device that can send
// texts, and a URL opener whose opened addresses can be read back. The screens under test go
// through present(), and composer() and notice() then look at the sheet it made, so neither may be
// called before it.
class AccountSheetsTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    testsupport::TempDirectory folder;
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> sheet;

    void SetUp() override {
        Paths::setDataDirectory(folder / "data");
        UserDefaults::resetStandardUserDefaults();
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        network = platform::net::ManualNetworkFlagsSource::install();
        UIApplication::sharedApplication().setURLOpener(opener);
        driver.keyWindow()->setRootViewController(host);
        setSms(true, true);
    }
    // The window's root, the opener, the network source, the message composer's switches and the
    // data directory are shared by the whole process, so what SetUp changed is put back here;
    // otherwise the next test would start from this one's state.
    void TearDown() override {
        driver.keyWindow()->setRootViewController(nullptr);
        UIApplication::sharedApplication().setURLOpener(URLOpener::fromSettings());
        platform::net::NetworkFlagsSource::install(nullptr);
        setSms(true, false);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }

    // Both switches are static on the composer class and hold for screens made later. A case that
    // wants the SMS choice hidden therefore sets them before it builds the screen.
    static void setSms(bool classAvailable, bool canSend) {
        MFMessageComposeViewController::setClassAvailable(classAvailable);
        MFMessageComposeViewController::setCanSendText(canSend);
    }
    // The controller as the root of a form sheet, as the sign-in screen shows it.
    template <class Screen>
    std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        // The host shows one sheet at a time, so a second call in the same test first takes down
        // the earlier sheet without animation. On the first call the sheet is still null and there
        // is nothing to dismiss.
        if (sheet) host->dismissViewControllerAnimated(false);
        sheet = std::make_shared<UINavigationController>(screen);
        sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
        host->presentViewController(sheet, false);
        driver.settle();
        return screen;
    }
    // The cast gives null both when nothing is presented over the sheet and when something other
    // than a message composer is, so a test can use the result as "the composer is open".
    std::shared_ptr<MFMessageComposeViewController> composer() const {
        return std::dynamic_pointer_cast<MFMessageComposeViewController>(sheet->presentedViewController());
    }
    // Looks in the view of whichever screen is on top of the sheet, so after a push it reads the
    // new screen's notice. An empty string stands for no view with that tag.
    std::string notice(int tag) const {
        auto shown = sheet->topViewController()->view()->viewWithTag(tag);
        return shown ? platform::ui::testing::ScreenText::describe(*shown) : "";
    }
    // Tests compare the whole list with a one-element vector, so a second, unexpected alert fails
    // them as surely as a missing one.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    std::vector<std::string> openedAddresses() const {
        std::vector<std::string> opened;
        for (const Url& url : opener->openedURLs()) opened.push_back(url.absoluteString());
        return opened;
    }
};

TEST_F(AccountSheetsTest, TheSmsChoiceShowsOnlyWhereTheDeviceCanSendAText) {
    struct Case {
        bool classAvailable;
        bool canSend;
        bool offered;
    };
    // The third case has canSend true but no composer class, which shows that both switches are
    // needed before the SMS button is offered.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.classAvailable << c.canSend);
        setSms(c.classAvailable, c.canSend);
        auto registration = present(std::make_shared<UserRegisterViewController>());
        EXPECT_EQ(registration->smsRegisterBtn()->isHidden(), !c.offered);
        const CGPoint registerWeb = registration->webRegisterBtn()->center();
        // The web button sits at its usual centre only beside the SMS button; where that is
        // hidden, the web button has to be somewhere else. The y value is printed because it helps
        // to see where it went.
        EXPECT_EQ(registerWeb == UserRegisterViewController::kWebButtonCentre, c.offered) << registerWeb.y;
        EXPECT_EQ(sheet->navigationBar()->tintColor(), UIColor::colorWithRed(0, 0.6, 0.9, 1.0));
        EXPECT_EQ(registration->navigationItem().title(), "注册");

        auto recovery = present(std::make_shared<RetrievePasswordViewController>());
        EXPECT_EQ(recovery->smsRetrieveBtn()->isHidden(), !c.offered);
        const CGPoint recoveryWeb = recovery->webRetrieveBtn()->center();
        EXPECT_EQ(recoveryWeb == RetrievePasswordViewController::kWebButtonCentre, c.offered) << recoveryWeb.y;
        EXPECT_EQ(recovery->navigationItem().title(), "找回密码");
    }
}

TEST_F(AccountSheetsTest, TheWebWaysOpenTheConfiguredAddressesOverHttps) {
    auto registration = present(std::make_shared<UserRegisterViewController>());
    driver.tap(*registration->webRegisterBtn());
    auto recovery = present(std::make_shared<RetrievePasswordViewController>());
    driver.tap(*recovery->webRetrieveBtn());
    // The opener is shared by both sheets and keeps the addresses in the order of opening, so
    // registration comes first and recovery second.
    EXPECT_EQ(openedAddresses(), (std::vector<std::string>{SignInSettings::kWebRegisterAddress,
                                                           SignInSettings::kWebRecoveryAddress}));
    for (const std::string& address : openedAddresses()) EXPECT_TRUE(address.starts_with("https://")) << address;
}

TEST_F(AccountSheetsTest, SmsRegistrationPreparesKttlForCustomerServiceAndTellsTheOutcome) {
    struct Case {
        MessageComposeResult result;
        const char* notice;
    };
    const Case cases[] = {{MessageComposeResult::Cancelled, "短信发送取消"},
                          {MessageComposeResult::Sent, "短信发送成功"},
                          {MessageComposeResult::Failed, "短信发送失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        auto registration = present(std::make_shared<UserRegisterViewController>());
        driver.tap(*registration->smsRegisterBtn());
        // An assertion that ends the test, because the lines below dereference the composer and
        // would crash on null.
        ASSERT_TRUE(composer());
        EXPECT_EQ(composer()->body(), "KTTL");
        EXPECT_EQ(composer()->recipients(), std::vector<std::string>{SignInSettings::kCustomerServiceNumber});
        composer()->finishWithResult(c.result);
        // Half a second lets the composer close and the notice appear. The next two steps bracket
        // the notice's end: 0.5 + 0.9 = 1.4 s, when it must still be there, and 1.4 + 0.2 = 1.6 s,
        // when it must be gone.
        driver.advance(0.5);
        EXPECT_FALSE(composer());
        EXPECT_NE(notice(UserRegisterViewController::kNoticeTag).find(c.notice), std::string::npos);
        driver.advance(0.9);
        EXPECT_FALSE(notice(UserRegisterViewController::kNoticeTag).empty()) << "still there at 1.4 s";
        driver.advance(0.2);
        EXPECT_TRUE(notice(UserRegisterViewController::kNoticeTag).empty()) << "gone at 1.6 s";
    }
}

TEST_F(AccountSheetsTest, RegistrationAsksForTheNetworkBeforeTheDeviceNewPasswordTheOtherWayRound) {
    network->setFlags(0);
    setSms(true, false);
    auto registration = present(std::make_shared<UserRegisterViewController>());
    // Called directly, since the SMS button is hidden on a device that cannot send texts and so
    // could not be tapped. With network and texting both off, the alert that appears tells which
    // of the two is tested first.
    registration->showSMSPicker();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{SmsSheetViewController::kNoNetworkMessage});
    EXPECT_TRUE(notice(UserRegisterViewController::kNoticeTag).empty());
    testsupport::dismissVisibleAlerts();

    network->setFlags(platform::net::kReachabilityFlagReachable);
    registration->showSMSPicker();
    EXPECT_NE(notice(UserRegisterViewController::kNoticeTag).find(SmsSheetViewController::kNoSmsNotice),
              std::string::npos);

    network->setFlags(0);
    auto password = present(std::make_shared<InputPasswordViewController>());
    // A password that keeps the rules, so that the picker gets past the password test and reaches
    // the device and network tests that this case compares.
    password->passwordTxfield()->setText("abc123");
    password->showSMSPicker();
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_NE(notice(InputPasswordViewController::kNoticeTag).find(SmsSheetViewController::kNoSmsNotice),
              std::string::npos);
    // With texting back on and the network still off, the device test passes and the network alert
    // comes next. No composer may open on the way.
    setSms(true, true);
    password->showSMSPicker();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{SmsSheetViewController::kNoNetworkMessage});
    EXPECT_FALSE(composer());
}

TEST_F(AccountSheetsTest, TheRecoverySheetLeadsToTheNewPasswordWhichGoesOnlyIntoTheText) {
    auto recovery = present(std::make_shared<RetrievePasswordViewController>());
    // The tap pushes the new-password screen onto the same navigation controller, which is why the
    // test finds it as the sheet's top controller rather than presenting it itself.
    driver.tap(*recovery->smsRetrieveBtn());
    driver.advance(0.5);
    auto password = std::dynamic_pointer_cast<InputPasswordViewController>(sheet->topViewController());
    ASSERT_TRUE(password);
    EXPECT_EQ(password->title(), "短信找回");
    EXPECT_TRUE(password->passwordTxfield()->isSecureTextEntry());

    // The signs &, % and = would change under URL escaping; the composer's body must hold them
    // exactly as typed. The field shows ten stars for the ten characters.
    driver.typeInto(*password->passwordTxfield(), "Secret&%=9");
    EXPECT_EQ(platform::ui::testing::ScreenText::textOf(*password->passwordTxfield()), "**********");
    driver.pressReturn();
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->body(), "Secret&%=9");
    EXPECT_EQ(composer()->recipients(), std::vector<std::string>{SignInSettings::kSmsServiceNumber});
    composer()->finishWithResult(MessageComposeResult::Sent);
    driver.advance(0.5);
    EXPECT_NE(notice(InputPasswordViewController::kNoticeTag).find("短信发送成功"), std::string::npos);
    // An empty Value means that no entry exists: sending the text must not leave the new password
    // in the user defaults.
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey("password"), Value());
}

TEST_F(AccountSheetsTest, ThePasswordRulesWantSixUnitsOfTwoClasses) {
    struct Case {
        const char* password;
        bool kept;
    };
    // Letters, digits and signs such as ! # { } are the classes; @, ~ and blanks may appear and
    // add to the length but make no class. So "ab~~~~~" is long enough yet has letters alone,
    // while "~~~~a1" has six units with a letter and a digit. "ab1@~" has two classes but five
    // units. "中文中文a1" counts 4 + 2 = 6 units, not its bytes.
    const Case cases[] = {
        {"abc123", true},        {"abcde!", true},       {"12345#", true},          {"abcdef", false},
        {"123456", false},       {"!#$%&*", false},      {"abcde@@@", false},       {"a1", false},
        {"ab1@~", false},        {"~~~~a1", true},       {"      ", false},         {"中文中文a1", true},
        {"abc 12", true},        {"ab{}cd", true},       {"ab~~~~~", false},        {"abc\n\t1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InputPasswordViewController::keepsPasswordRules(c.password), c.kept) << c.password;
    }
    // The rules set no upper length: ten thousand letters and one digit still pass. The limit of
    // nineteen belongs to typing in the field, not to this test.
    EXPECT_TRUE(InputPasswordViewController::keepsPasswordRules(std::string(10000, 'a') + "1"));

    auto password = present(std::make_shared<InputPasswordViewController>());
    password->passwordTxfield()->setText("abcdef");
    password->showSMSPicker();
    EXPECT_EQ(alertMessages(), std::vector<std::string>{InputPasswordViewController::kBadPasswordMessage});
    EXPECT_FALSE(composer());
}

TEST_F(AccountSheetsTest, TheNewPasswordFieldRefusesSomeKeysAndStopsTypingAtNineteen) {
    auto password = present(std::make_shared<InputPasswordViewController>());
    UITextField& field = *password->passwordTxfield();
    driver.tap(field);
    for (const char* refused : {" ", "€", "£", "¥", "•"}) driver.typeText(refused);
    EXPECT_EQ(field.text(), "");
    // A refused key drops out by itself and does not stop the keys after it, so the blank and the
    // euro sign vanish and "ab" remains.
    driver.typeText("a €b");
    EXPECT_EQ(field.text(), "ab");
    // Two characters are already there, so 17 of the 30 are taken: 2 + 17 = 19.
    driver.typeText(std::string(30, 'x'));
    EXPECT_EQ(field.text(), "ab" + std::string(17, 'x'));

    field.setText("abc");
    // The limit looks at the length before the change. At 3 characters the paste of 25 goes in
    // whole, giving 28; at 28 the second paste is refused altogether.
    platform::ui::UIPasteboard::generalPasteboard().setString(std::string(25, 'p'));
    driver.paste();
    EXPECT_EQ(field.text().size(), 28u) << "a paste starting before nineteen goes in whole";
    driver.paste();
    EXPECT_EQ(field.text().size(), 28u);
}

TEST_F(AccountSheetsTest, TheWebPageShowsItsOverlayWhileLoadingAndLoadsOnlyWebAddresses) {
    testserver::ScriptedHttpPeer peer([](const testserver::RecordedRequest&) {
        return testserver::ScriptedReply::withLength(200, "<html><body>注册</body></html>",
                                                     {{"Content-Type", "text/html; charset=utf-8"}});
    });
    auto page = present(WebRegisterViewController::initWithTargetUrl(peer.baseUrl() + "/account/registervl/"));
    ASSERT_TRUE(page->HUD());
    // The overlay lies on the sheet's view rather than on the page's own, so a search inside the
    // page would not find it.
    EXPECT_EQ(page->HUD()->superview(), sheet->view());
    EXPECT_GT(page->HUD()->alpha(), 0);
    ASSERT_TRUE(driver.waitForPage(*page->myWebview()));
    driver.advance(0.5);
    EXPECT_EQ(page->HUD()->alpha(), 0);

    // With the peer stopped, the reload has nothing to answer it and the load must fail. Waiting
    // for the page ends on a failure as well as on a finished load.
    peer.stop();
    page->myWebview()->reload();
    ASSERT_TRUE(driver.waitForPage(*page->myWebview()));
    driver.advance(0.5);
    EXPECT_EQ(page->HUD()->alpha(), 0) << "a failed load hides it too";

    const std::string secret = folder / "secret.html";
    // A file address must not reach the web view at all, so it has no request and is not loading.
    // The delegate call below covers the other way in: a link followed inside a page that is
    // already open.
    auto local = present(WebRegisterViewController::initWithTargetUrl("file://" + secret));
    EXPECT_FALSE(local->myWebview()->request());
    EXPECT_FALSE(local->myWebview()->isLoading());
    EXPECT_FALSE(local->webViewShouldStartLoadWithRequest(*local->myWebview(),
                                                          net::URLRequest(*Url::parse("file://" + secret)),
                                                          UIWebViewNavigationType::LinkClicked));
}

}  // namespace
