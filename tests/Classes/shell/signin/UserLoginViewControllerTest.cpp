// The password sign-in screen on the loopback sign-in chain, driven as a
// person would: filling and automatic sign-in, the reactions to the chain,
// the picture-code panel, the secrets and the drawn form.

#include "Classes/shell/signin/UserLoginViewController.h"

#include <gtest/gtest.h>
#include <zlib.h>


#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/signin/RememberedPassword.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/shell/signin/LoginForMessageController.h"
#include "Classes/shell/signin/RetrievePasswordViewController.h"
#include "Classes/shell/signin/UserRegisterViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/testing/ScreenText.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/stores/SecretWitness.h"
#include "support/app/SignInScreenFixture.h"
#include "support/ui/ViewPicture.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/PictureCodeImage.h"

using namespace velora;
using namespace velora::app;

namespace {

// Matched for equality against the recorded path. The query is recorded apart from it, so the
// parameters sent do not affect the count.
constexpr const char* kPortalPath = "/ssiportal/velora-SignInHttpHandler.aspx";

// The screen is presented from a bare host, so a finished sign-in can be seen from outside as the
// host having nothing presented any more.
class UserLoginViewControllerTest : public testsupport::SignInScreenFixture {
protected:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<UIViewController> host;
    std::shared_ptr<UserLoginViewController> screen;

    // The session is one shared object whose values outlast a test. What an earlier sign-in left
    // there is cleared before a screen can read it.
    void SetUp() override {
        SignInScreenFixture::SetUp();
        session.setGuestUser(std::nullopt);
        session.setLoginType(std::nullopt);
        session.setPassWord(std::nullopt);
        host = std::make_shared<UIViewController>();
        driver->keyWindow()->setRootViewController(host);
    }
    // Forgets the password kept under the account that subscriber holds at this moment, so a test
    // that changes subscriber.account has to put it back first. The base fixture goes down last,
    // after the window and the screens have let go of each other.
    void TearDown() override {
        driver->keyWindow()->setRootViewController(nullptr);
        RememberedPassword::forget(subscriber.account);
        session.setGuestUser(std::nullopt);
        session.setLoginType(std::nullopt);
        session.setPassWord(std::nullopt);
        screen.reset();
        host.reset();
        SignInScreenFixture::TearDown();
    }

    // A new screen in its navigation controller, presented and shown.
    void present() {
        // Each call builds a new screen, so a second call within one test plays the next visit:
        // the form is filled again from what was remembered.
        screen = std::make_shared<UserLoginViewController>(UserLoginViewController::kNibName);
        host->presentViewController(std::make_shared<UINavigationController>(screen), false);
        driver->settle();
        // Raised over the keyboard, the form's top leaves the screen.
        driver->layoutCheck().markMeantToClip(screen->bgView()->subviews().front());
    }

    // Both fields are emptied first, because the screen may have filled them from a remembered
    // sign-in and typing would add to that text. An empty argument leaves its field empty.
    void typeAndSignIn(const std::string& number, const std::string& password) {
        screen->userNameField()->setText("");
        screen->userPassWord()->setText("");
        if (!number.empty()) driver->typeInto(*screen->userNameField(), number);
        if (!password.empty()) driver->typeInto(*screen->userPassWord(), password);
        driver->tap(*driver->viewWithText("登录"));
    }

    // Waits for both signs of success, the form closed and the session online. A test that signs
    // in twice sets online back to "0" in between, or the first sign-in would already satisfy half
    // of the second wait.
    bool signedIn() { return pumpUntil([&] { return !host->presentedViewController() && session.online() == "1"; }); }

    // The overlay counts as up only when it is not hidden and also has a start time. Either sign
    // alone is not enough.
    bool overlayShown() const {
        const auto& hud = screen->progressHUD();
        return !hud->isHidden() && hud->showStarted().has_value();
    }

    // Adds each comparison as 0 or 1. The count runs over everything the server has recorded, so
    // tests compare it with the total of the whole test.
    std::size_t portalRequests() {
        std::size_t count = 0;
        for (const auto& request : server.recorder().requests()) count += request.path == kPortalPath;
        return count;
    }

    // The screen may still hold a panel that has been taken off the view, so the superview
    // decides.
    bool panelShown() const { return screen->verifView() && screen->verifView()->superview(); }

    // Waits for the panel with its picture, the overlay faded out.
    bool pictureShown() {
        // The panel is tested before its image view is reached, since there is no panel to ask
        // until the portal demands a picture.
        if (!pumpUntil([&] { return panelShown() && screen->verifView()->loginVerificationImage()->image(); })) {
            return false;
        }
        driver->advance(1);
        return true;
    }

    // Stores each piece on its own, so a test can leave any of them out. With nullopt the
    // automatic sign-in key stays absent, which is a different case from a stored "0". The
    // assertion inside ends only this helper, not the calling test.
    void rememberSignIn(const std::optional<std::string>& autoLogin, bool number, bool password) {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        if (autoLogin) defaults.setObject(Value(*autoLogin), Common::kAutoLoginKey);
        if (number) defaults.setObject(Value(subscriber.account), Common::kUserNameKey);
        if (password) {
            ASSERT_TRUE(RememberedPassword::save(subscriber.account, subscriber.password));
        }
    }
};

// The password flag comes before the number flag here, while rememberSignIn takes the number
// first; rows are filled by position, so mind the order when adding one.
struct FillCase {
    const char* name;
    std::optional<std::string> autoLogin;
    bool password;
    bool number;
    bool remember;
    bool signsIn;
};

// GoogleTest finds this by the parameter's type and prints the case name in a failure instead of
// the raw bytes.
void PrintTo(const FillCase& fill, std::ostream* out) { *out << fill.name; }

class UserLoginFillTest : public UserLoginViewControllerTest, public ::testing::WithParamInterface<FillCase> {};

// Two rules run through the rows: the radio is on exactly when the stored value is "1", and the
// screen signs in by itself only when number and password are there as well.
const FillCase kFills[] = {
    {"AutoLoginWithNumberAndPassword", "1", true, true, true, true},
    {"AutoLoginWithoutPassword", "1", false, true, true, false},
    {"AutoLoginWithoutNumber", "1", true, false, true, false},
    {"NoAutoLoginStillFillsThePassword", "0", true, true, false, false},
    {"NothingRemembered", std::nullopt, false, false, false, false},
    {"AbsentAutoLoginWithBoth", std::nullopt, true, true, false, false},
};

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Remembered, UserLoginFillTest, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UserLoginFillTest, FillsTheFormFromTheRememberedSignInAndSignsInOnlyWhenAsked) {
    const FillCase& fill = GetParam();
    // Has to come before present(), because the form is filled from the stored values when the
    // screen comes up.
    rememberSignIn(fill.autoLogin, fill.number, fill.password);
    present();

    EXPECT_EQ(screen->remember(), fill.remember);
    // The password of the number only: no number, no password.
    EXPECT_EQ(screen->userNameField()->text(), fill.number ? subscriber.account : "");
    // In the row without a number the password is saved all the same, yet the field has to stay
    // empty: there is no account to look it up by.
    EXPECT_EQ(screen->userPassWord()->text(), fill.number && fill.password ? subscriber.password : "");
    if (fill.signsIn) {
        ASSERT_TRUE(signedIn());
        EXPECT_EQ(screen->loginSuccessCount(), 1);
    } else {
        // Gives an unwanted sign-in the time to start before its absence is checked.
        settle();
        EXPECT_EQ(portalRequests(), 0u);
        EXPECT_FALSE(overlayShown());
    }
}

TEST_F(UserLoginViewControllerTest, EmptyFieldsAndNoNetworkSendNothing) {
    present();
    struct Case {
        std::string number, password;
        bool network;
        const char* message;
    };
    // Either field alone being empty is enough for the first message. The third case fills both,
    // so only the missing network can stop it.
    for (const Case& c : {Case{"", "secret", true, "用户名或密码不能为空！"},
                          Case{subscriber.account, "", true, "用户名或密码不能为空！"},
                          Case{subscriber.account, "secret", false, "无法连接到网络，请检查您的网路状态!"}}) {
        SCOPED_TRACE(c.message);
        // Installed anew in each round, before the tap, so the flags of one case do not carry over
        // to the next.
        platform::net::ManualNetworkFlagsSource::install(c.network ? platform::net::kReachabilityFlagReachable : 0u);
        typeAndSignIn(c.number, c.password);
        EXPECT_EQ(alertMessages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(overlayShown());
        // The alert is closed before the next round, which expects exactly one message.
        driver->pressAlertButton("确定");
    }
    settle();
    // Covers all three rounds at once, after time for a late request to go out.
    EXPECT_EQ(portalRequests(), 0u);
}

// Blanks are not the same as empty: they pass the form's own check and go to the portal untrimmed,
// three spaces arriving as three %20. The refusal is then the portal's answer for an unknown
// account.
TEST_F(UserLoginViewControllerTest, ANumberOfBlanksIsSentAsTyped) {
    present();
    typeAndSignIn("   ", " ");
    ASSERT_TRUE(pumpUntil([&] { return portalRequests() == 1 && !overlayShown(); }));
    EXPECT_NE(server.recorder().requests().front().query.find("mobileno=%20%20%20"), std::string::npos)
        << server.recorder().requests().front().query;
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"账号或者密码有误"});
}

TEST_F(UserLoginViewControllerTest, ASignInRemembersTheNumberAndKeychainPasswordAndClosesOnce) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Another number is remembered beforehand, so the later check proves that signing in replaces
    // it and not merely that some number is stored.
    defaults.setObject(Value("13800000009"), Common::kUserNameKey);
    present();
    ASSERT_FALSE(screen->remember());

    typeAndSignIn(subscriber.account, subscriber.password);
    // Checked straight after the tap, before the reply is waited for, as the overlay is gone again
    // once the sign-in is done.
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(signedIn());
    // The disk size arrives in a reply of its own. Waiting for it and then settling gives a second
    // success the chance to show up in the count below.
    ASSERT_TRUE(pumpUntil([&] { return session.diskSize().has_value(); }));
    settle();

    EXPECT_EQ(screen->loginSuccessCount(), 1) << "the disk-size reply starts nothing more";
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(defaults.stringForKey(Common::kUserNameKey), Value(subscriber.account));
    EXPECT_EQ(defaults.stringForKey(Common::kAutoLoginKey), Value("0"));
    EXPECT_EQ(defaults.stringForKey(Common::kLoginTypeKey), Value("1"));
    // An empty Value means the key is absent: the password is not written to the defaults in plain
    // text.
    EXPECT_EQ(defaults.objectForKey("password"), Value());
    EXPECT_EQ(RememberedPassword::read(subscriber.account), subscriber.password) << "saved without 下次自动登录 too";
    EXPECT_EQ(session.userID(), subscriber.account);
    EXPECT_EQ(session.guestUser(), "1");
    EXPECT_EQ(session.loginType(), "1");
    EXPECT_TRUE(alertMessages().empty());
}

// The first round leaves "1", the number and the password behind; the second presents a new screen
// and touches nothing, so its sign-in can only come from those.
TEST_F(UserLoginViewControllerTest, TheRadioTurnsAutomaticSignInOnForNextTime) {
    present();
    driver->tap(*screen->remberBtn());
    EXPECT_TRUE(screen->remember());
    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(Common::kAutoLoginKey), Value("1"));

    // Without this the session would still be online from the first round, and signedIn() would
    // wait for the form to close and nothing else.
    session.setOnline("0");
    present();
    EXPECT_TRUE(screen->remember());
    ASSERT_TRUE(signedIn()) << "signs in on its own";
}

TEST_F(UserLoginViewControllerTest, TheCachedPhotoListIsTheOneOfTheNumberSigningIn) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // A photo list is saved for whichever user the session names at that moment, so the user is
    // set before each save to give the two accounts different lists.
    session.setUserID("13800000009");
    Common::sharedManager().savePic(Array::make({Value("someone-else.jpg")}));
    session.setUserID(subscriber.account);
    Common::sharedManager().savePic(Array::make({Value("mine.jpg")}));
    // Two wrong sources are laid out, the previously remembered number and a stale list in the
    // session. Only a lookup by the number typed below yields "mine.jpg".
    defaults.setObject(Value("13800000009"), Common::kUserNameKey);
    session.setCachPicArray(Array::make({Value("stale.jpg")}));
    present();

    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(signedIn());

    ASSERT_TRUE(session.cachPicArray());
    EXPECT_EQ(Value(session.cachPicArray()), Value(Array::make({Value("mine.jpg")})));
}

// The last field is the expected result: a backup starts when at least one photo switch is on,
// unless it is limited to Wi-Fi while the network is cellular.
struct BackupCase {
    const char* name;
    int allPhotos;
    int newPhotos;
    bool wifiOnly;
    bool onCellular;
    bool starts;
};

void PrintTo(const BackupCase& backup, std::ostream* out) { *out << backup.name; }

class UserLoginBackupTest : public UserLoginViewControllerTest, public ::testing::WithParamInterface<BackupCase> {};

const BackupCase kBackups[] = {
    {"BothSwitchesOff", 0, 0, false, false, false},
    {"AllPhotos", 1, 0, false, false, true},
    {"NewPhotos", 0, 1, false, false, true},
    {"WiFiOnlyOnCellular", 1, 0, true, true, false},
    {"WiFiOnlyOnWiFi", 0, 1, true, false, true},
    {"CellularAllowed", 1, 0, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Switches, UserLoginBackupTest, ::testing::ValuesIn(kBackups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UserLoginBackupTest, TheBackupStartsAfterTheSignInByTheSwitchesAndTheNetwork) {
    const BackupCase& backup = GetParam();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(backup.allPhotos, BackupSettings::kAutomaticSynchronizationKey);
    defaults.setInteger(backup.newPhotos, BackupSettings::kNewImageBackupKey);
    defaults.setBool(backup.wifiOnly, UpDownloaderCommon::kWifiBackupKey);
    // The reachable flag is set in each case, so the sign-in itself gets through and only the kind
    // of network varies. Cellular adds the WWAN flag to it.
    platform::net::ManualNetworkFlagsSource::install(
        platform::net::kReachabilityFlagReachable | (backup.onCellular ? platform::net::kReachabilityFlagIsWWAN : 0u));
    PhotoBackupControl& control = Common::sharedManager().backupControl();
    // The control belongs to the shared manager, so an operation left running earlier would be
    // taken for one started by this sign-in.
    control.stopBackupOperation();
    present();

    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(signedIn());
    settle();

    // An operation exists exactly when a backup was started. Both directions are checked, so a
    // backup that should stay off fails as well.
    EXPECT_EQ(control.imgSynUploadOperation() != nullptr, backup.starts);
    control.stopBackupOperation();
}

// The arrange step works on the running fixture before the screen is made. It may change the
// account to be typed, prepare the portal's next answer or stop the server.
struct FailureCase {
    const char* name;
    std::function<void(UserLoginViewControllerTest&)> arrange;
    std::string password;
    std::vector<std::string> alerts;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class UserLoginFailureTest : public UserLoginViewControllerTest, public ::testing::WithParamInterface<FailureCase> {};

// Each row fails at a different point, from a wrong account to no server at all, and expects one
// alert, not a second from another layer.
const FailureCase kFailures[] = {
    {"UnknownAccount", [](auto& t) { t.subscriber.account = "13900000000"; }, "velora-test-password",
     {"账号或者密码有误"}},
    {"WrongPassword", [](auto&) {}, "wrong", {"密码错误"}},
    {"NoSuchAccount", [](auto& t) { t.signInService->answerNextPortalSignInWith("404"); }, "velora-test-password",
     {"账号不存在"}},
    {"Busy", [](auto& t) { t.signInService->setBusy(true); }, "velora-test-password", {"网络繁忙，请您稍后再试"}},
    {"NoReply", [](auto& t) { t.server.stop(); }, "velora-test-password", {"登录失败"}},
};

INSTANTIATE_TEST_SUITE_P(Chain, UserLoginFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UserLoginFailureTest, AlertsAndHidesTheOverlay) {
    const FailureCase& failure = GetParam();
    // Kept because the arrange step may replace the account. It is put back right after the
    // typing, so the keychain check below and TearDown work on the fixture's own account.
    const std::string account = subscriber.account;
    failure.arrange(*this);
    present();
    typeAndSignIn(subscriber.account, failure.password);
    subscriber.account = account;
    // Waits for the alert and for the overlay to go, since the two need not happen in the same
    // turn. Settling afterwards lets a surplus alert appear before the list is compared.
    ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty() && !overlayShown(); }));
    settle();
    EXPECT_EQ(alertMessages(), failure.alerts);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(host->presentedViewController()) << "still on the form";
    EXPECT_EQ(RememberedPassword::read(subscriber.account), std::nullopt);
}

// Numbers and passwords from the keyboard are data: each reaches the portal
// as one value, and the refusal comes back as for any unknown account; a
// number too long for an address fails the exchange and says so.
TEST_F(UserLoginViewControllerTest, HostileNumbersAndPasswordsAreSentAsOneValueEach) {
    present();
    constexpr const char* kRefused = "账号或者密码有误";
    // Separators, percent signs, a line break and a direction mark would each change a query if
    // put in unescaped. The last number is 10,000 digits long and ends with the message for a
    // failed exchange instead of a refusal.
    const std::pair<std::string, const char*> cases[] = {
        {"138&mobileno=" + subscriber.account, kRefused}, {"13%8%00", kRefused}, {"1=3", kRefused},
        {"13\n8", kRefused}, {"\u202E138", kRefused}, {std::string(10000, '9'), "登录失败"}};
    for (const auto& [typed, alert] : cases) {
        // Cut to 40 characters, or the longest number would fill the failure message.
        SCOPED_TRACE(typed.substr(0, 40));
        // The alert of the previous round would otherwise end the wait below at once.
        testsupport::dismissVisibleAlerts();
        // Set directly and not typed, so the exact characters, line break included, reach the
        // screen without passing through the keyboard.
        screen->userNameField()->setText(typed);
        // The password brings an ampersand and an equals sign of its own, so it too has to be
        // escaped to stay one value.
        screen->userPassWord()->setText(typed + "&v4digest=x");
        screen->userLogin();
        ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty() && !overlayShown(); }));
        EXPECT_EQ(alertMessages(), std::vector<std::string>{alert});
        EXPECT_EQ(session.userID(), std::nullopt);
    }
}

// Outcomes the chain ends with after its own alert, told straight to the screen.
TEST_F(UserLoginViewControllerTest, EveryOtherRefusalHidesTheOverlayToo) {
    present();
    for (const auto& [type, status] : {std::pair{1007, 1}, std::pair{1001, 421}, std::pair{1010, 1100},
                                       std::pair{1001, 200000503}}) {
        SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(status));
        // The overlay is raised by hand, as no request runs here. The outcome is then passed in
        // the way the chain would report it, and the screen must hide the overlay without adding
        // an alert.
        screen->progressHUD()->show(false);
        ASSERT_TRUE(overlayShown());
        screen->updataLoginValue(type, status);
        driver->advance(1);
        EXPECT_FALSE(overlayShown());
    }
    EXPECT_TRUE(alertMessages().empty());
}

// The loopback asks for a picture after one wrong password.
TEST_F(UserLoginViewControllerTest, ThePictureCodePanelTakesTheLoopbacksPictureAndItsCode) {
    present();
    // This first refusal is what makes the loopback demand a picture for the next attempt, even
    // though that one carries the right password.
    typeAndSignIn(subscriber.account, "wrong");
    ASSERT_TRUE(pumpUntil([&] { return !alertMessages().empty() && !overlayShown(); }));
    driver->pressAlertButton("确定");

    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(pictureShown());
    const auto panel = screen->verifView();
    // Kept to recognise the replacement later: a new picture is a different image object.
    const auto first = panel->loginVerificationImage()->image();
    EXPECT_EQ(first->size(), (CGSize{110, 35}));
    EXPECT_FALSE(panel->indicator()->isAnimating());
    EXPECT_TRUE(panel->verifiCodeTextField()->isFirstResponder());

    // Found by its frame, the confirming button at x 381; the cancelling one stands in the same
    // row at x 522. Pressed with no code typed, it only alerts.
    driver->tap(*driver->find<UIButton>([&](const UIButton& b) { return b.frame() == CGRect{{381, 288}, {125, 42}}; }));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"验证码信息不能为空！"});
    driver->pressAlertButton("确定");

    // An extra character in front makes the code wrong whatever the picture says.
    driver->typeInto(*panel->verifiCodeTextField(), "x" + signInService->lastPictureCode()->code);
    panel->VerifiCode();
    // The spinner marks the time between the refused code and the next picture. In that span the
    // field is already emptied, while the panel is still the same object.
    ASSERT_TRUE(pumpUntil([&] { return panel->indicator()->isAnimating(); }));
    EXPECT_EQ(panel->verifiCodeTextField()->text(), "") << "a wrong code is emptied";
    EXPECT_EQ(screen->verifView(), panel) << "the panel stays";
    ASSERT_TRUE(pumpUntil([&] { return panel->loginVerificationImage()->image() != first; }));
    EXPECT_FALSE(panel->indicator()->isAnimating());

    // The code is read from the service again, because the new picture has replaced the one asked
    // for before.
    driver->typeInto(*panel->verifiCodeTextField(), signInService->lastPictureCode()->code);
    panel->VerifiCode();
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(screen->loginSuccessCount(), 1);
}

TEST_F(UserLoginViewControllerTest, CancellingThePanelLeavesTheFormUsable) {
    // Demands the picture at the first attempt, with no wrong password needed beforehand.
    signInService->setRequirePictureCode(true);
    present();
    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(pictureShown());

    driver->tap(*driver->find<UIButton>([&](const UIButton& b) { return b.frame() == CGRect{{522, 288}, {125, 42}}; }));
    driver->advance(1);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(overlayShown());
    // The radio lies on the form under the panel, so a tap that reaches it shows that nothing is
    // left on top to catch it.
    driver->tap(*screen->remberBtn());
    EXPECT_TRUE(screen->remember()) << "the form takes taps again";
}

TEST_F(UserLoginViewControllerTest, AWrongPasswordBehindTheRightCodeClosesThePanel) {
    signInService->setRequirePictureCode(true);
    present();
    typeAndSignIn(subscriber.account, "wrong");
    ASSERT_TRUE(pictureShown());
    // Handed straight to the screen, past the panel's text field. The code is right, so what
    // remains to be refused is the password, and the panel goes away with the alert.
    screen->VerifiCode(signInService->lastPictureCode()->code);
    ASSERT_TRUE(pumpUntil([&] { return !screen->verifView() && !overlayShown(); }));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"密码错误"});
}

TEST_F(UserLoginViewControllerTest, APictureDemandedWith420OpensThePanelToo) {
    present();
    // Holds for one answer only. No earlier refusal and no standing demand is set, so the panel
    // can open here only because of the 420.
    signInService->answerNextPortalSignInWith("420");
    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(pictureShown());
    screen->VerifiCode(signInService->lastPictureCode()->code);
    ASSERT_TRUE(signedIn());
}

// A PNG whose header claims `side` x `side` pixels, its checksum right.
Bytes pngClaiming(std::uint32_t side) {
    // Starts from a real picture, so only the claimed size is out of the ordinary.
    Bytes png = testserver::PictureCodeImage::png("1");
    // In a PNG the width is at byte 16 and the height at byte 20, each four bytes with the highest
    // first. For 60000, which is 0xEA60, the loop writes 00 00 EA 60 in both places.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
    }
    // The header's checksum covers its 4 type bytes and 13 data bytes, 17 from byte 12 on, and is
    // stored at byte 29. Left unchanged, it would get the picture refused for its checksum and not
    // for its size.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST_F(UserLoginViewControllerTest, APictureThatIsNoImageLeavesThePanelEmptyAndUsable) {
    present();
    const Bytes png = testserver::PictureCodeImage::png("5678");
    // Three ways to be no picture: bytes of another kind, a PNG cut in half, and a whole one
    // claiming 60000 x 60000, or 3.6 billion pixels.
    for (const Bytes& picture : {Bytes{'n', 'o', 't'}, Bytes(png.begin(), png.begin() + png.size() / 2),
                                 pngClaiming(60000)}) {
        screen->showVerificationView();
        screen->getPicVerificationImag(picture);
        EXPECT_EQ(screen->verifView()->loginVerificationImage()->image(), nullptr);
        EXPECT_FALSE(screen->verifView()->indicator()->isAnimating());
    }
    // Goes to the panel left by the last bad picture, without opening it again, to show that it
    // can still take a good one.
    screen->getPicVerificationImag(png);
    EXPECT_NE(screen->verifView()->loginVerificationImage()->image(), nullptr);
}

// Typed, automatic and remembered: the password is shown as stars and
// lands in the keychain only, never in a file, the console or the system log.
TEST_F(UserLoginViewControllerTest, ThePasswordStaysInTheKeychain) {
    // Set up before the screen exists, so it is in place before anything is typed or stored.
    testsupport::SecretWitness witness;

    present();
    driver->tap(*screen->remberBtn());
    typeAndSignIn(subscriber.account, subscriber.password);
    // Read between the tap and the end of the sign-in, while the filled form is still there to
    // describe.
    const std::string shown = velora::platform::ui::testing::ScreenText::describe(*screen->view());
    ASSERT_TRUE(signedIn());
    Common::sharedManager().savePic(Array::make({Value("kept.jpg")}));
    // Back offline, so the second, automatic sign-in is really waited for. It takes the password
    // from the keychain and not from typing.
    session.setOnline("0");
    present();
    ASSERT_TRUE(signedIn());
    settle();

    EXPECT_EQ(shown.find(subscriber.password), std::string::npos) << shown;
    // One star for each character also proves that the field was filled; the check above would
    // pass on an empty one too.
    EXPECT_NE(shown.find(std::string(subscriber.password.size(), '*')), std::string::npos) << shown;
    const auto places = witness.places();
    // With no places to search, the loop below would pass without checking anything.
    ASSERT_GT(places.size(), 3u) << "the defaults and the photo list were written";
    for (const auto& [place, text] : places) EXPECT_EQ(text.find(subscriber.password), std::string::npos) << place;
}

std::uint32_t pixelAt(const Image& picture, int x, int y) { return picture.bitmap().pixel(x, y); }

// Each colour channel has to be above 0xe0, that is 224; alpha is ignored. 0xffe1e1e1 is pale,
// 0xffe0ffff is not, as its red only equals the limit.
bool isPale(std::uint32_t argb) {
    return (argb >> 16 & 0xff) > 0xe0 && (argb >> 8 & 0xff) > 0xe0 && (argb & 0xff) > 0xe0;
}

TEST_F(UserLoginViewControllerTest, TheFormAndThePanelAreDrawnWhereTheyBelong) {
    present();
    // Drawn before the panel opens and kept, since the dimming is measured against it at the end.
    const Image form = testsupport::ViewPicture::render(*screen->view());
    // The input boxes of the background lie under the fields (sampled at their
    // right ends, clear of the placeholders), pale, apart from the ground.
    EXPECT_TRUE(isPale(pixelAt(form, 573 + 287, 305 + 20)));
    EXPECT_TRUE(isPale(pixelAt(form, 573 + 287, 365 + 20)));
    // A point 13 to the left of the boxes, which begin at x 573, so the pale colour is theirs and
    // not that of the whole background.
    EXPECT_FALSE(isPale(pixelAt(form, 560, 300)));
    // "登录" on its button face, which differs from the ground beside it.
    EXPECT_NE(pixelAt(form, 574 + 10, 419 + 30), pixelAt(form, 574 - 10, 419 + 30));
    EXPECT_TRUE(driver->layoutFindings().empty()) << driver->layoutFindings();

    signInService->setRequirePictureCode(true);
    typeAndSignIn(subscriber.account, subscriber.password);
    ASSERT_TRUE(pictureShown());
    const Image panel = testsupport::ViewPicture::render(*screen->view());
    // The panel picture over the dimming: its inside is lighter than the dimmed ground.
    const std::uint32_t inside = pixelAt(panel, 359 + 20, 140 + 20);
    // Same height as the inside sample but 20 to the left of the panel's edge at x 359. The
    // comparisons use the green channel alone as a measure of brightness.
    const std::uint32_t dimmed = pixelAt(panel, 359 - 20, 140 + 20);
    EXPECT_GT(inside >> 8 & 0xff, dimmed >> 8 & 0xff);
    EXPECT_LT(dimmed >> 8 & 0xff, pixelAt(form, 359 - 20, 140 + 20) >> 8 & 0xff) << "the ground is dimmed";
}

}  // namespace

// The SMS sign-in comes on the same navigation controller; recovery and
// registration each on a narrow sheet of its own, which "返回" closes.
TEST_F(UserLoginViewControllerTest, OpensTheSmsSignInAndTheNarrowSheets) {
    present();
    // Held from the start, because the SMS screen is pushed on it and has to be popped again
    // before the sheets are presented from this screen.
    auto navigation = screen->navigationController();
    screen->testLogin();
    driver->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginForMessageController>(navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    driver->settle();

    // Gives the sheet's first controller, or null when nothing is presented or it is no navigation
    // controller, so the assertion below fails instead of a null being followed.
    const auto sheetRoot = [&] {
        auto sheet = std::dynamic_pointer_cast<UINavigationController>(screen->presentedViewController());
        return sheet ? sheet->viewControllers().front() : nullptr;
    };
    for (const bool recovery : {true, false}) {
        SCOPED_TRACE(recovery ? "recovery" : "registration");
        recovery ? screen->setPassWord() : screen->userReg();
        driver->advance(1);
        auto shown = sheetRoot();
        ASSERT_TRUE(shown);
        // Both types are checked in each round, so a sheet of the wrong kind fails on either line.
        EXPECT_EQ(recovery, std::dynamic_pointer_cast<RetrievePasswordViewController>(shown) != nullptr);
        EXPECT_EQ(!recovery, std::dynamic_pointer_cast<UserRegisterViewController>(shown) != nullptr);
        // The frame is that of the view around the sheet's navigation view, which is what keeps it
        // narrow.
        EXPECT_EQ(shown->navigationController()->view()->superview()->frame(), (CGRect{{380, 120}, {320, 460}}));
        driver->tap(*driver->viewWithText("返回"));
        driver->advance(1);
        // Nothing may remain presented here, or the next round could find this sheet instead of
        // its own.
        EXPECT_FALSE(screen->presentedViewController());
    }
}
