// A password sign-in on the loopback service, two ways, on a manual clock
// that moves the chain's 0.3 s waits on whenever no request is out, so that
// the figures are the work and the round trips, not the waits:
//
// BM_SignInChain: the bare sign-in chain, driven without a screen, from
// testLogin until the disk-size reply that follows the token has arrived.
//
// BM_SignInScreen: the same through the sign-in screen, driven as a person
// would: from the tap on "登录" until the master list shows the account, the
// disk size has arrived and the sign-in's dismissal has begun.
//
// The difference is what the screens add.
// Bound: the screen's median at most one 60 Hz frame (16 ms) above the chain's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Classes/ApplicationHooks.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/VersionCheckSettings.h"
#include "Classes/session/signin/LoginRequest.h"
#include "Classes/session/signin/LoginRequestDelegate.h"
#include "Classes/shell/RootViewController.h"
#include "Classes/shell/signin/UserLoginViewController.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudService.h"
#include "testserver/SignInService.h"
#include "testserver/TestServer.h"

using namespace velora;
using namespace velora::platform;
using velora::app::AppContextManagement;
using velora::app::Config;
using velora::app::ICloudProtocolUI;
using velora::cloud::IClient;

namespace {

constexpr int kServiceToken = 1010;
constexpr int kDiskInfo = 6000;
constexpr int kChainTypes[] = {1000, 1001, 1003, 1007, 1010, 1015, 1018, 6000};
constexpr auto kSlice = std::chrono::microseconds(200);
constexpr int kMostSteps = 100000;
// A port nothing listens on: the screen's update check fails at once.
constexpr const char* kClosedLookup = "http://127.0.0.1:9/lookup?id=%@";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The loopback service with its sign-in chain, and the client pointed at it
// as scripts/run points velora, in a data folder of its own.
class LoopbackSignIn {
public:
    // Counts the chain's replies, so that the clock moves only when none is awaited.
    class ReplyCounter : public ICloudProtocolUI {
    public:
        int replies = 0;
        void handleResponse(const DictRef&, int, int) override { ++replies; }
    };

    explicit LoopbackSignIn(ManualClock& clock) : clock(clock) {
        app::ApplicationHooks::install();
        Paths::setDataDirectory(folder / "data");
        UserDefaults::resetStandardUserDefaults();
        ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        app::VersionCheckSettings::shared().lookupAddress = kClosedLookup;
        server.start();
        cloud = std::make_unique<testserver::CloudService>(server);
        signIn = std::make_unique<testserver::SignInService>(testserver::SignInService::Settings{}, subscriber,
                                                             cloud->account());
        signIn->install(server);
        net::TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        setenv(Config::kCloudUrlVariable, server.baseUrl().c_str(), 1);
        setenv(Config::kCloudHttpsUrlVariable, ("https://localhost:" + std::to_string(server.httpsPort())).c_str(), 1);
        Config& config = Config::getInstance();
        config.setStrFixedProxyTrigger("http://proxy.velora.test");
        config.setStrFixedProxyHost("127.0.0.1");
        config.setStrFixedProxyDomain("localhost");
        config.setFixedProxyPort(server.port());
        for (int type : kChainTypes) IClient::sharedInstance().registerResponseHandler(counter, type);
    }
    ~LoopbackSignIn() {
        for (int type : kChainTypes) IClient::sharedInstance().unregisterResponseHander(counter, type);
        server.stop();
    }

    // Signed out again, as before a sign-in.
    static void signOut() {
        AppContextManagement& session = AppContextManagement::shareAppContextManagement();
        session.setUserID(std::nullopt);
        session.setOnline(std::nullopt);
        session.setDiskSize(std::nullopt);
        Config::getInstance().setStrAasToken(std::nullopt);
    }

    bool runUntil(const std::function<bool()>& done) {
        for (int step = 0; step < kMostSteps; ++step) {
            if (RunLoop::main().runUntil(done, kSlice)) return true;
            if (server.recorder().requests().size() <= static_cast<std::size_t>(counter->replies)) {
                clock.advanceSeconds(0.3);
            }
        }
        return done();
    }

    ManualClock& clock;
    std::shared_ptr<ReplyCounter> counter = std::make_shared<ReplyCounter>();

    testsupport::TempDirectory folder;
    std::shared_ptr<net::ManualNetworkFlagsSource> network =
        net::ManualNetworkFlagsSource::install(net::kReachabilityFlagReachable);
    testserver::TestServer server;
    std::unique_ptr<testserver::CloudService> cloud;
    testserver::TestSubscriber subscriber;
    std::unique_ptr<testserver::SignInService> signIn;
};

// Asks for the disk size once the token has come, as the screen does.
class ChainEnd : public app::LoginRequestDelegate {
public:
    std::weak_ptr<app::LoginRequest> request;
    std::string account;
    bool diskSizeArrived = false;

    void updataLoginValue(int type, int status) override {
        if (type == kServiceToken && status == 0) {
            if (auto chain = request.lock()) chain->getUserDiskInfoByUserID(account);
        }
        if (type == kDiskInfo) diskSizeArrived = true;
    }
};

void BM_SignInChain(benchmark::State& state) {
    const auto clock = ManualClock::install();
    LoopbackSignIn loopback(*clock);
    for (auto _ : state) {
        LoopbackSignIn::signOut();
        auto end = std::make_shared<ChainEnd>();
        auto request = app::LoginRequest::create();
        request->setLoginDelegate(end);
        end->request = request;
        end->account = loopback.subscriber.account;
        const auto start = std::chrono::steady_clock::now();
        request->testLogin(loopback.subscriber.account, loopback.subscriber.password);
        if (!loopback.runUntil([&] { return end->diskSizeArrived; })) {
            throw std::runtime_error("the chain did not end");
        }
        state.SetIterationTime(secondsSince(start));
    }
    Clock::install(nullptr);
}
BENCHMARK(BM_SignInChain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SignInScreen(benchmark::State& state) {
    ui::testing::UIDriver driver;
    LoopbackSignIn loopback(driver.clock());
    auto host = std::make_shared<ui::UIViewController>();
    driver.keyWindow()->setRootViewController(host);
    const auto masterList = app::RootViewController::shareRootViewController();
    masterList->view();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    for (auto _ : state) {
        LoopbackSignIn::signOut();
        masterList->name()->setText("");
        auto screen = std::make_shared<app::UserLoginViewController>(app::UserLoginViewController::kNibName);
        host->presentViewController(std::make_shared<ui::UINavigationController>(screen), false);
        driver.settle();
        screen->userNameField()->setText(loopback.subscriber.account);
        screen->userPassWord()->setText(loopback.subscriber.password);
        // The button's action, without the driver's own turns of the loop around a touch.
        const auto start = std::chrono::steady_clock::now();
        screen->userLogin();
        const bool done = loopback.runUntil([&] {
            return masterList->name()->text().find(loopback.subscriber.account) != std::string::npos &&
                   session.diskSize().has_value() && screen->loginSuccessCount() == 1;
        });
        state.SetIterationTime(secondsSince(start));
        if (!done) {
            throw std::runtime_error("the screen did not sign in: \"" + masterList->name()->text() + "\", disk size " +
                                     (session.diskSize() ? "come" : "missing") + ", " +
                                     std::to_string(screen->loginSuccessCount()) + " start-ups");
        }
        host->dismissViewControllerAnimated(false);
        driver.settle();
    }
}
BENCHMARK(BM_SignInScreen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
