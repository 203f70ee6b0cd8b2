/*
 * Connects the process-wide client to a loopback server for one test and disconnects it
 * afterwards. SetUp() writes the server's address and a ready account token into the shared
 * Config; installSignIn() swaps that token for the sign-in chain's addresses, after which signIn()
 * has to earn one. Every request goes through post(), which turns the client's callbacks into a
 * blocking call by running the main loop. Because client, Config and network flags outlive the
 * fixture, TearDown() has to end the traffic before it stops the server.
 */
#include "support/cloud/ClientLoopbackFixture.h"

#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/HttpManager.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkFlagsSource.h"
#include "platform/net/TLSContext.h"
#include "support/transport/QuietNetwork.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {
// A ceiling, not a delay: a wait ends as soon as its condition holds, so only a failing test
// spends it all.
constexpr auto kPatience = std::chrono::seconds(20);
}  // namespace

void ClientLoopbackFixture::SetUp() {
    // Started first, because the services are set up on it and the client's address below is read
    // from it.
    server.start();
    loopback = std::make_unique<LoopbackServices>(server, LoopbackServices::Settings{.signIn = {}, .subscriber = subscriber});
    cloud = &loopback->cloud();
    contacts = &loopback->contacts();
    Config& config = Config::getInstance();
    config.setStrOseServer(server.baseUrl() + Config::kCloudRoot);
    config.setStrMobileNumber(cloud->account().mobileNumber());
    config.setStrAasToken(cloud->account().token());
}

void ClientLoopbackFixture::TearDown() {
    // A reply still on its way would reach whoever asks the same kind of
    // request in the next test, and a transfer's end the next test's
    // transfer of the same id (a fresh server gives the same ids): what is
    // let go ends here, what does not end is cancelled.
    cloud->releaseDownloads();
    cloud->transferFaults().stopHolding();
    contacts->releaseReplies();
    QuietNetwork::settleExchanges();
    HttpManager::getInstance().cancleAllRequest();
    // Only a test that put a manual clock in place has planned checks to pass here; under any
    // other clock the step is skipped.
    if (auto* manual = dynamic_cast<ManualClock*>(&Clock::current())) QuietNetwork::passPlannedChecks(*manual);
    // Stopped only after the exchanges above have settled, since they need the server to finish.
    server.stop();
    Config::getInstance().setStrAasToken(std::nullopt);
    Config::getInstance().setBRelease(false);
    // A test that took the network down with flags of its own leaves the
    // system's for the next.
    NetworkFlagsSource::install(nullptr);
    // signInService is set by installSignIn() alone, so the lines below run only for tests that
    // called it. Clean-up that every test needs belongs above this return.
    if (!signInService) return;
    TLSContext::setExtraTrustedAuthorityFile("");
    Device::current().restoreDefaults();
    Config::getInstance().setStrTolvan4AasToken(std::nullopt);
}

void ClientLoopbackFixture::installSignIn() {
    cloud->account().setCredentials(subscriber.account, "issued-by-no-sign-in");
    // The service's own settings, never the client's: a wrong value on one side must fail the sign-in.
    signInService = &loopback->signIn();
    // Has to be in place before the first TLS connection to the HTTPS port configured below.
    TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
    Config& config = Config::getInstance();
    config.setBRelease(false);
    config.setStrTolvanServerDomain("im.velora.test");
    config.setStrTolvanServerIp("localhost:" + std::to_string(server.httpsPort()));
    config.setStrAasServer(server.baseUrl());
    config.setStrReqDomain(server.baseUrl());
    config.setStrOseServer(server.baseUrl() + Config::kCloudRoot);
    // Drops the token that SetUp() gave the client, so a token found here later came from a
    // sign-in.
    config.setStrAasToken(std::nullopt);
}

// Each step needs the one before, so the first status other than 0 ends the chain and its reply is
// returned. The portal's credential is carried over from its reply dictionary.
ClientLoopbackFixture::Reply ClientLoopbackFixture::signIn(const std::string& password) {
    Reply portal = post(Dict::make({{Login::kAccountKey, subscriber.account}, {Login::kPasswordKey, password}}),
                        Login::CloudRequestLoginTolvanXml);
    if (portal.status != 0) return portal;
    Reply aas = post(Dict::make({{Login::kAccountKey, subscriber.account},
                                 {Login::kTolvan4AasTokenKey, portal.dict->get(Login::kTolvan4AasTokenKey)},
                                 {Login::kPinTypeKey, "2"}}),
                     Login::CloudRequestLoginAasXml);
    if (aas.status != 0) return aas;
    // The second reply's dictionary is not used here: serviceTokenRequest() reads the token from
    // Config, where the client must have stored it while handling that reply.
    return post(serviceTokenRequest(), Login::CloudRequestCredentialLoginAas);
}

DictRef ClientLoopbackFixture::serviceTokenRequest() {
    const OptionalText token = Config::getInstance().strAasToken();
    // Without a token the credential is an empty Value, and the request is built all the same.
    return Dict::make({{"appid", "velora"}, {"service", "cloud"}, {"once", "1"},
                       {"credential", token ? Value(*token) : Value()}, {"type", "vltoken"}});
}

bool ClientLoopbackFixture::pumpUntil(const std::function<bool()>& done) {
    return RunLoop::main().runUntil(done, kPatience);
}

ClientLoopbackFixture::Reply ClientLoopbackFixture::post(const DictRef& dict, int type) {
    auto handler = std::make_shared<ReplyCollector>();
    // Registered before posting so that the reply cannot be missed, and taken off again below so
    // that a later reply of this type does not reach this collector.
    client.registerResponseHandler(handler, type);
    // An expectation, not an assertion: after a refused post the code still waits, possibly for
    // the full 20 seconds.
    EXPECT_EQ(client.postRequest(dict, type), 0) << type;
    EXPECT_TRUE(pumpUntil([&] { return !handler->replies.empty(); })) << type;
    client.unregisterResponseHander(handler, type);
    // On a timeout the caller gets status -99 with an empty dictionary, so it can read dict
    // without a null check.
    return handler->replies.empty() ? Reply{Dict::make(), -99} : handler->replies.front();
}

std::vector<RecordedRequest> ClientLoopbackFixture::requestsTo(const std::string& pathPrefix) {
    std::vector<RecordedRequest> matching;
    for (auto& request : server.recorder().requests()) {
        // rfind() with position 0 tests only the start of the path. It is a plain text prefix:
        // "/a" also matches "/ab".
        if (request.path.rfind(pathPrefix, 0) == 0) matching.push_back(std::move(request));
    }
    return matching;
}

// Entries have the form NAME=value and hold the running server's ports, so ask for them after
// SetUp() and anew in each test.
std::vector<std::string> ClientLoopbackFixture::probeVariables() const {
    return {"VELORA_CLOUD_URL=" + server.baseUrl(),
            "VELORA_CLOUD_HTTPS_URL=https://localhost:" + std::to_string(server.httpsPort()),
            "VELORA_TRUSTED_CA_FILE=" + server.authority().caCertificatePath(),
            "VELORA_PASSWORD=" + subscriber.password};
}

}  // namespace velora::testsupport
