#include "support/app/SignInChainFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Classes/ApplicationHooks.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/session/VersionCheckSettings.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpManager.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/transport/QuietNetwork.h"
#include "support/ui/VisibleAlerts.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {
constexpr auto kSlice = std::chrono::milliseconds(30);
// Clock steps a chain may take: 120 s of its time.
constexpr int kMostSteps = 400;
// How long a chain's requests may take in all on a loaded machine; only a
// chain that fails waits this long.
constexpr auto kChainPatience = std::chrono::seconds(90);
constexpr int kSettleSteps = 5;
// What a chain writes into the session: an offline mark or a signed-in user
// left behind would change how the next test's requests and alerts go.
void clearSession() {
    app::AppContextManagement& session = app::AppContextManagement::shareAppContextManagement();
    for (auto clear : {&app::AppContextManagement::setRealUserID, &app::AppContextManagement::setAasToken,
                       &app::AppContextManagement::setStrTolvan4Token, &app::AppContextManagement::setLogOutIDString,
                       &app::AppContextManagement::setPhotoCatalogID, &app::AppContextManagement::setVideoCatalogID,
                       &app::AppContextManagement::setMusicCatalogID, &app::AppContextManagement::setDocCatalogID,
                       &app::AppContextManagement::setDiskSize, &app::AppContextManagement::setGuestUser,
                       &app::AppContextManagement::setOnline, &app::AppContextManagement::setUserID}) {
        (session.*clear)(std::nullopt);
    }
}

}  // namespace

void RecordingLoginDelegate::updataLoginValue(int type, int status) {
    calls.push_back(format("%d/%d", type, status));
}

void RecordingLoginDelegate::getPicVerificationImag(const std::optional<Bytes>& picture) {
    calls.push_back("picture");
    if (onPicture) onPicture(picture);
}

bool RecordingLoginDelegate::heard(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void SignInChainFixture::SetUp() {
    app::ApplicationHooks::install();
    Paths::setDataDirectory(folder / "data");
    UserDefaults::resetStandardUserDefaults();
    app::NDRecordStatistics::discardPending();
    clock = ManualClock::install();
    server.start();
    LoopbackServices::Settings settings{.signIn = {}, .subscriber = subscriber};
    settings.signIn.wrongPasswordsBeforePictureCode = 1;
    loopback = std::make_unique<LoopbackServices>(server, settings);
    cloud = &loopback->cloud();
    signInService = &loopback->signIn();
    cloud->account().setCredentials(subscriber.account, "issued-by-no-sign-in");
    TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());

    // The loopback server set, as scripts/run gives it to velora.
    setenv(Config::kCloudUrlVariable, server.baseUrl().c_str(), 1);
    setenv(Config::kCloudHttpsUrlVariable, ("https://localhost:" + std::to_string(server.httpsPort())).c_str(),
           1);
    // The update check the sign-in screen starts goes nowhere: the chain's
    // replies are what these tests watch, and the loopback serves no store.
    app::VersionCheckSettings::shared().lookupAddress = "http://127.0.0.1:1/lookup?id=%@";
    Config& config = Config::getInstance();
    config.setStrAasToken(std::nullopt);
    // The account-management proxy's fixed host is reached through the loopback.
    config.setStrFixedProxyTrigger("http://proxy.velora.test");
    config.setStrFixedProxyHost("127.0.0.1");
    config.setStrFixedProxyDomain("localhost");
    config.setFixedProxyPort(server.port());

    clearSession();

    IClient& client = IClient::sharedInstance();
    for (int type : kChainTypes) client.registerResponseHandler(counter, type);
    request = app::LoginRequest::create();
    request->setLoginDelegate(delegate);
}

void SignInChainFixture::TearDown() {
    for (int type : kChainTypes) IClient::sharedInstance().unregisterResponseHander(counter, type);
    // A reply still on its way would reach whoever asks the same kind of
    // request in the next test (a sign-in screen waits for its quota reply):
    // what is let go ends here. The rest of a chain a test stopped watching
    // would sign the next test's client in anew: it is cancelled.
    QuietNetwork::settleExchanges();
    HttpManager::getInstance().cancleAllRequest();
    QuietNetwork::passPlannedChecks(*clock);
    server.stop();
    unsetenv(Config::kCloudUrlVariable);
    unsetenv(Config::kCloudHttpsUrlVariable);
    Config& config = Config::getInstance();
    config.setStrFixedProxyTrigger(std::nullopt);
    config.setFixedProxyPort(Config::kFixedProxyPort);
    config.setBRelease(false);
    config.setStrAasToken(std::nullopt);
    TLSContext::setExtraTrustedAuthorityFile("");
    Device::current().restoreDefaults();
    dismissVisibleAlerts();
    clearSession();
    Clock::install(nullptr);
    Paths::setDataDirectory("");
    UserDefaults::resetStandardUserDefaults();
}

bool SignInChainFixture::quiet() {
    return server.recorder().requests().size() <= static_cast<std::size_t>(counter->replies);
}

bool SignInChainFixture::pumpUntil(const std::function<bool()>& done) {
    // Only steps of the clock count: slices spent waiting for a reply count
    // against the patience alone.
    const auto deadline = std::chrono::steady_clock::now() + kChainPatience;
    for (int step = 0; step < kMostSteps && std::chrono::steady_clock::now() < deadline;) {
        if (RunLoop::main().runUntil(done, kSlice)) return true;
        if (quiet()) {
            clock->advanceSeconds(0.3);
            ++step;
        }
    }
    return done();
}

void SignInChainFixture::settle() {
    for (int step = 0; step < kSettleSteps; ++step) {
        RunLoop::main().runUntil([this] { return quiet(); }, std::chrono::seconds(5));
        clock->advanceSeconds(0.3);
        QuietNetwork::settleExchanges();
    }
}

void SignInChainFixture::setSubscriberState(const std::function<void(TestSubscriber&)>& change) {
    TestSubscriber state = signInService->subscriber();
    change(state);
    signInService->setSubscriber(state);
}

std::vector<std::string> SignInChainFixture::alertMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
    return messages;
}

}  // namespace velora::testsupport
