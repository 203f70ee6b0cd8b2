/*
 * Checks which addresses the authorize panel lets its web view load, what it tells its delegate,
 * what it writes to the log and how it turns with the device. The navigation tests call the web
 * view callback directly on a panel that is not shown, so the return value and the listener's
 * records are the whole result. The last test shows the panel in a driven window instead. The
 * fixture switches the shared settings to loopback hosts before each test and back afterwards.
 */
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "Classes/SDK/MicroblogSettings.h"
#include "formats/log/ZLLog.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/ViewAnimations.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/log/CapturingLogger.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;

constexpr const char* kAuthorizeRedirect = "http://site.velora.test/mb/site";
// Put in front of the complete redirect, this gives a path that ends in the redirect. One row
// below expects the panel to accept that form as the redirect too.
constexpr const char* kDirectory = "https://127.0.0.1:8443/mb/sina/2/oauth2/";

// Keeps each report in order of arrival, so a test can check both what was reported and that
// nothing else was.
struct PanelListener : SinaMicroblogAuthorizeViewDelegate {
    std::vector<std::string> codes;
    std::vector<DictRef> errors;
    int cancels = 0;
    void authorizeViewDidRecieveAuthorizationCode(SinaMicroblogAuthorizeView&, const std::string& code) override {
        codes.push_back(code);
    }
    void authorizeViewDidFailWithErrorInfo(SinaMicroblogAuthorizeView&, const DictRef& info) override {
        errors.push_back(info);
    }
    void authorizeViewDidCancel(SinaMicroblogAuthorizeView&) override { ++cancels; }
};

class SinaMicroblogAuthorizeViewTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<PanelListener> listener = std::make_shared<PanelListener>();

    // The settings are shared by the whole process, so TearDown has to undo this or later tests
    // would run against loopback hosts.
    void SetUp() override { MicroblogSettings::shared().useLoopback("http://127.0.0.1:8080", "https://127.0.0.1:8443"); }
    void TearDown() override { MicroblogSettings::shared().useServerSet(false); }

    // Creates the panel without showing it. It reports to whatever listener holds at the time of
    // the call, so a test that wants a new listener must replace it first.
    std::shared_ptr<SinaMicroblogAuthorizeView> panel() {
        return SinaMicroblogAuthorizeView::create(
            Dict::make({{"client_id", "k"}, {"redirect_uri", kAuthorizeRedirect}, {"display", "mobile"}}), listener);
    }
};

TEST_F(SinaMicroblogAuthorizeViewTest, OnlyTheRedirectItselfEndsTheSignIn) {
    // One address with the expected answer to "may this load" and the expected report: a code, an
    // error, or neither.
    struct Row {
        std::string address;
        bool loads;
        std::optional<std::string> code;
        bool error;
    };
    const std::string redirect = kAuthorizeRedirect;
    // Scheme, host and port are compared by meaning: upper case and an explicit port 80 still
    // match the http redirect, while port 8080 or https makes it another place, which loads. A
    // user part, even the empty ":@", is not accepted as the redirect. In "?xcode=1&code=2" the
    // first "code=" lies inside another name, so no code is reported although a real one follows.
    const std::vector<Row> rows = {
        {redirect + "?code=abc", false, "abc", false},
        {redirect + "#code=abc", false, "abc", false},
        {"HTTP://SITE.velora.test:80/mb/site?code=a%20b", false, "a b", false},
        {std::string(kDirectory) + redirect + "?code=abc", false, "abc", false},
        {redirect + "?error_code=21330&error=access_denied", false, std::nullopt, true},
        // Begins like the redirect without being it: not loaded, nothing taken.
        {redirect + "x?code=abc", false, std::nullopt, false},
        {redirect + "/?code=abc", false, std::nullopt, false},
        {redirect + "?xcode=1&code=2", false, std::nullopt, false},
        {redirect + "?state=1", false, std::nullopt, false},
        {"http://user@site.velora.test/mb/site?code=abc", false, std::nullopt, false},
        {"http://:@site.velora.test/mb/site?code=abc", false, std::nullopt, false},
        // Elsewhere: loads.
        {"http://other.velora.test/mb/site?code=abc", true, std::nullopt, false},
        {"http://site.velora.test/mb/other?code=abc", true, std::nullopt, false},
        {"http://site.velora.test:8080/mb/site?code=abc", true, std::nullopt, false},
        {"https://site.velora.test/mb/site?code=abc", true, std::nullopt, false},
        {"https://127.0.0.1:8443/mb/sina/2/oauth2/authorize?client_id=k", true, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        // A new listener for each row, set before panel() picks it up, so reports from earlier
        // rows cannot satisfy or spoil this one.
        listener = std::make_shared<PanelListener>();
        auto shown = panel();
        const auto url = Url::parse(row.address);
        ASSERT_TRUE(url);
        EXPECT_EQ(shown->webViewShouldStartLoadWithRequest(shown->webView(), URLRequest(*url),
                                                           UIWebViewNavigationType::Other),
                  row.loads);
        // Comparing whole lists also catches a code reported twice, or one reported where none is
        // expected.
        EXPECT_EQ(listener->codes, row.code ? std::vector<std::string>{*row.code} : std::vector<std::string>{});
        EXPECT_EQ(listener->errors.size(), row.error ? 1u : 0u);
    }
}

TEST_F(SinaMicroblogAuthorizeViewTest, TheErrorInfoHoldsWhatTheRedirectCarries) {
    auto shown = panel();
    // The values arrive percent-decoded, so %2Foauth2%2Fauthorize becomes /oauth2/authorize. The
    // error code stays a string, and "state" is left out of the info.
    const std::string address = std::string(kAuthorizeRedirect) +
                                "?error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_code=21330&state=x";
    EXPECT_FALSE(shown->webViewShouldStartLoadWithRequest(shown->webView(), URLRequest(*Url::parse(address)),
                                                          UIWebViewNavigationType::Other));
    ASSERT_EQ(listener->errors.size(), 1u);
    EXPECT_EQ(*listener->errors[0],
              (Dict{{"error", "access_denied"}, {"error_uri", "/oauth2/authorize"}, {"error_code", "21330"}}));
}

TEST_F(SinaMicroblogAuthorizeViewTest, TheLogShowsAddressesWithoutTheirCodes) {
    // Attached before the panel exists, so lines written during its creation are checked as well.
    auto logger = testsupport::CapturingLogger::attach();
    auto shown = panel();
    shown->webViewShouldStartLoadWithRequest(shown->webView(),
                                             URLRequest(*Url::parse(std::string(kAuthorizeRedirect) + "?code=S3CR3T&x=1")),
                                             UIWebViewNavigationType::Other);
    // Flushed before detaching, so that lines still waiting reach the logger before they are read.
    formats::log::ZLLog::flushLog();
    logger->detach();
    const auto lines = logger->messages();
    ASSERT_FALSE(lines.empty());
    // The last line must keep the parameter's name and lose its value. The loop after it looks for
    // the value in the earlier lines too.
    EXPECT_NE(lines.back().find("url = http://site.velora.test/mb/site?code="), std::string::npos) << lines.back();
    for (const std::string& line : lines) EXPECT_EQ(line.find("S3CR3T"), std::string::npos) << line;
}

TEST_F(SinaMicroblogAuthorizeViewTest, ThePanelTurnsWithTheInterface) {
    driver.keyWindow();
    auto shown = panel();
    shown->show();
    // One second outlasts the opening animation, so the size is read from a panel at rest.
    driver.advance(1);
    EXPECT_EQ(shown->bounds().size, (CGSize{614, 448}));
    // Drops the records of the opening animation. Without this the check for a non-empty history
    // below would pass even if the turn were not animated.
    ViewAnimations::shared().reset();

    // Sets every bit of the mask so that the interface follows the device into portrait. The
    // assertion two lines on confirms that it did before the panel itself is looked at.
    UIApplication::sharedApplication().setSupportedInterfaceOrientations(~0u);
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    ASSERT_EQ(UIApplication::sharedApplication().statusBarOrientation(), UIInterfaceOrientation::Portrait);
    // Width and height change places and the panel is rotated by minus 90 degrees.
    EXPECT_EQ(shown->bounds().size, (CGSize{448, 614}));
    EXPECT_EQ(shown->transform(), CGAffineTransform::makeRotation(-std::numbers::pi / 2));
    ASSERT_FALSE(ViewAnimations::shared().history().empty());
    EXPECT_EQ(ViewAnimations::shared().history().back().duration, 0.4);
    // The web view follows the new bounds with the same margins: 448 - 22 = 426 wide and 614 - 21
    // = 593 high.
    EXPECT_EQ(shown->webView().frame().size, (CGSize{448 - 22, 614 - 21}));

    // Turning back must restore the first size and the identity transform, so turns do not add up.
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeLeft);
    EXPECT_EQ(shown->bounds().size, (CGSize{614, 448}));
    EXPECT_TRUE(shown->transform().isIdentity());

    // Once closed, turns leave it alone.
    shown->hide();
    driver.settle();
    EXPECT_FALSE(shown->superview());
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_TRUE(shown->transform().isIdentity());
    // Closing through hide is not a cancel, so the delegate hears nothing.
    EXPECT_EQ(listener->cancels, 0);
}

}  // namespace
}  // namespace velora::app
