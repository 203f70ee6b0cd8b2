/*
 * Builds and clears the scene in which share screens sign in to two microblog services played by a
 * loopback server. SetUp puts the services, the trust settings, the network state and the URL
 * handling into process-wide singletons, and TearDown puts them back, so a new global setting
 * needs a line in both. The helpers then play the user: they press alerts, follow a link on a
 * sign-in page, or store a finished sign-in directly. They wait by running the main loop, so they
 * belong on the main thread.
 */
#include "support/app/ShareScreenFixture.h"

#include <httplib.h>

#include <chrono>
#include <regex>

#include "Classes/ApplicationHooks.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/MicroblogSite.h"

namespace velora::testsupport {

namespace {

constexpr const char* kMobileNumber = "13800138000";

// Closes the sign-in loop: the URL that answerTencentSignIn passes to the application arrives here
// and goes on to the share kit, whose answer becomes the result of the call.
struct ForwardingApplicationDelegate : platform::ui::UIApplicationDelegate {
    bool applicationHandleOpenURL(platform::ui::UIApplication&, const platform::Url& url) override {
        return app::MbShareKit::mainShare().handleOpenURL(url);
    }
};

}  // namespace

void ShareScreenFixture::SetUp() {
    app::ApplicationHooks::install();
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    // The data directory changes before the defaults are reset, here and in TearDown, so the reset
    // happens with the new directory already in place.
    platform::Paths::setDataDirectory(folder.path().string());
    platform::UserDefaults::resetStandardUserDefaults();
    cloud::Config::getInstance().setStrMobileNumber(std::string(kMobileNumber));
    // The services read OAuth timestamps and token lifetimes on the driver's clock.
    const auto now = static_cast<std::int64_t>(platform::Clock::current().wallNow().secondsSince1970);
    // Advancing by the difference lands each service on the driver's time: a service at 1000 with
    // now at 5000 moves on by 4000.
    sina.clock().advance(now - sina.clock().now());
    tencent.clock().advance(now - tencent.clock().now());
    sina.install(server);
    tencent.install(server);
    testserver::MicroblogSite::install(server);
    // The services are installed before the server starts, and its addresses are read only after
    // it has started.
    server.start();
    platform::net::TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
    app::MicroblogSettings::shared().useLoopback(server.baseUrl(), server.httpsBaseUrl());
    network = platform::net::ManualNetworkFlagsSource::install(platform::net::kReachabilityFlagReachable);
    platform::ui::UIApplication::sharedApplication().setURLOpener(opener);
    platform::ui::UIApplication::sharedApplication().setDelegate(std::make_shared<ForwardingApplicationDelegate>());
    session.setOnline(std::nullopt);
    // Pointers to member functions let one loop clear the four flags, which live in the shared
    // session and would otherwise carry over from an earlier test.
    for (auto setter : {&app::AppContextManagement::setSinaConect, &app::AppContextManagement::setQqConect,
                        &app::AppContextManagement::setSinaShare, &app::AppContextManagement::setQqShare}) {
        (session.*setter)(false);
    }
}

void ShareScreenFixture::TearDown() {
    // The services are destroyed before the server: it stops first, so that no
    // request of this test is answered by a service that is gone.
    tencent.heldReplies().stop();
    server.stop();
    dismissVisibleAlerts();
    session.setOnline(std::nullopt);
    platform::net::NetworkFlagsSource::install(nullptr);
    platform::ui::UIApplication::sharedApplication().resetLifeCycle();
    platform::ui::UIApplication::sharedApplication().setURLOpener(platform::ui::URLOpener::fromSettings());
    app::MicroblogSettings::shared().useServerSet(false);
    platform::net::TLSContext::setExtraTrustedAuthorityFile("");
    cloud::Config::getInstance().setStrMobileNumber(std::nullopt);
    platform::Paths::setDataDirectory("");
    platform::UserDefaults::resetStandardUserDefaults();
}

bool ShareScreenFixture::pumpUntil(const std::function<bool()>& done) {
    return platform::RunLoop::main().runUntil(done, std::chrono::seconds(20));
}

std::vector<std::string> ShareScreenFixture::alertMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : platform::ui::UIAlertView::visibleAlerts()) messages.push_back(alert->message());
    return messages;
}

void ShareScreenFixture::pressAlert(const std::string& message, const std::string& button) {
    // This copy keeps the iterators valid while the tap changes which alerts are visible. The walk
    // runs backwards, so of two alerts with the same message the later one is pressed.
    const auto alerts = platform::ui::UIAlertView::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        if ((*it)->message() != message) continue;
        (*it)->tapButtonWithTitle(button);
        pumpUntil([&] { return !(*it)->isVisible(); });
        return;
    }
    // Records a failure without ending the test, so the caller's next lines still run.
    ADD_FAILURE() << "no alert says " << message;
}

bool ShareScreenFixture::answerTencentSignIn(const char* link) {
    // The wait ends once any page has been opened, and the latest one is taken.
    if (!pumpUntil([&] { return !opener->openedURLs().empty(); })) return false;
    const platform::Url page = opener->openedURLs().back();
    // Only the path and query of the opened page are used; the connection itself always goes to
    // the loopback's HTTPS port.
    httplib::SSLClient browser("127.0.0.1", server.httpsPort());
    browser.set_ca_cert_path(server.authority().caCertificatePath());
    const auto shown = browser.Get(page.path() + "?" + page.query());
    if (!shown || shown->status != 200) return false;
    std::smatch match;
    // With link "approve", the text id="approve" href="/x" yields "/x". The link goes into the
    // pattern unescaped, and href must follow id after a single space.
    if (!std::regex_search(shown->body, match, std::regex(std::string("id=\"") + link + "\" href=\"([^\"]+)\""))) {
        return false;
    }
    // httplib does not follow redirects by default, so the 302 arrives here and its Location holds
    // the URL meant for the application.
    const auto followed = browser.Get(match[1].str());
    if (!followed || followed->status != 302) return false;
    const auto back = platform::Url::parse(followed->get_header_value("Location"));
    return back && platform::ui::UIApplication::sharedApplication().handleOpenURL(*back);
}

bool ShareScreenFixture::answerSinaSignIn(const char* link) {
    // The panel must already be showing, since only its page is waited for. True means the link
    // was tapped, not that the sign-in has finished.
    const auto panel = driver.find<app::SinaMicroblogAuthorizeView>();
    if (!panel || !driver.waitForPage(panel->webView()) || !panel->webView().page().linkWithText(link)) return false;
    driver.tapLink(panel->webView(), link);
    return true;
}

void ShareScreenFixture::storeSinaSignIn() {
    app::SinaMicroblog client(app::MicroblogSettings::kSinaConsumer.key, app::MicroblogSettings::kSinaConsumer.secret,
                              "http://", {});
    // The token comes from the played service itself, and the expiry is counted from the driver's
    // clock: at 1000 it is 4600.
    client.setAccessToken(sina.issueAccessToken());
    client.setUserID(sina.uid());
    client.setExpirationDate(platform::Date{platform::Clock::current().wallNow().secondsSince1970 + 3600});
    app::SinaAuthorizationStore::store(client);
}

std::size_t ShareScreenFixture::tencentPosts() { return tencent.timeline().size(); }

}  // namespace velora::testsupport
