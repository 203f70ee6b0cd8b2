/*
 * Checks the User-Agent text built from the main bundle's names and versions and the current
 * device, and how requests send it. The built text is kept in TxDefaultUserAgent until
 * set(std::nullopt) drops it, so a test that changes the bundle must drop the kept text before it
 * can see a new one. The last test runs two real requests against a scripted peer to compare the
 * header each one sends.
 */
#include "transport/TxDefaultUserAgent.h"

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "support/transport/RequestReportRecorder.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

class TxDefaultUserAgentTest : public ::testing::Test {
protected:
    // The main bundle and the current device outlive a test, so TearDown has to put their defaults
    // back.
    Bundle& bundle = Bundle::mainBundle();

    void SetUp() override { TxDefaultUserAgent::set(std::nullopt); }
    void TearDown() override {
        bundle.restoreDefaults();
        Device::current().restoreDefaults();
        TxDefaultUserAgent::set(std::nullopt);
    }
};

}  // namespace

TEST_F(TxDefaultUserAgentTest, BuiltFromTheBundleVersionsAndTheDevice) {
    // Equal versions are printed once: 1.0 with 100 gives "1.0 rv:100", while 1.0 with 1.0 gives
    // just "1.0". With one of the two missing, the other stands alone without "rv:".
    struct Case {
        std::optional<std::string> shortVersion;
        std::optional<std::string> version;
        const char* expected;
    } cases[] = {
        {"1.0", "100", "Velora 1.0 rv:100 (iPad; iPhone OS 6.1; en_US)"},
        {"1.0", "1.0", "Velora 1.0 (iPad; iPhone OS 6.1; en_US)"},
        {std::nullopt, "100", "Velora 100 (iPad; iPhone OS 6.1; en_US)"},
        {"2.1", std::nullopt, "Velora 2.1 (iPad; iPhone OS 6.1; en_US)"},
    };
    for (const auto& c : cases) {
        bundle.setObjectForInfoDictionaryKey(Bundle::kShortVersionKey, c.shortVersion);
        bundle.setObjectForInfoDictionaryKey(Bundle::kVersionKey, c.version);
        TxDefaultUserAgent::set(std::nullopt);
        EXPECT_EQ(TxDefaultUserAgent::string(), c.expected);
    }
}

TEST_F(TxDefaultUserAgentTest, DisplayNameComesFirstAndNoNameGivesNone) {
    Device::current().setLocaleIdentifier("zh_CN");
    bundle.setObjectForInfoDictionaryKey(Bundle::kDisplayNameKey, "云栖盘");
    EXPECT_EQ(TxDefaultUserAgent::string(), "云栖盘 1.0 (iPad; iPhone OS 6.1; zh_CN)");

    // The names are taken away one at a time to walk the order of choice: display name, then
    // bundle name, then no string at all.
    bundle.setObjectForInfoDictionaryKey(Bundle::kDisplayNameKey, std::nullopt);
    TxDefaultUserAgent::set(std::nullopt);
    EXPECT_EQ(TxDefaultUserAgent::string(), "Velora 1.0 (iPad; iPhone OS 6.1; zh_CN)");

    bundle.setObjectForInfoDictionaryKey(Bundle::kNameKey, std::nullopt);
    TxDefaultUserAgent::set(std::nullopt);
    EXPECT_EQ(TxDefaultUserAgent::string(), std::nullopt);
}

TEST_F(TxDefaultUserAgentTest, BuiltOnceThenKeptAndSentByRequestsWithoutTheirOwn) {
    std::string built = TxHTTPRequest::defaultUserAgentString().value_or("");
    // Changing the version after the first build must not show, because nothing drops the kept
    // text here.
    bundle.setObjectForInfoDictionaryKey(Bundle::kVersionKey, "999");
    EXPECT_EQ(TxDefaultUserAgent::string(), built);

    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "ok"); });
    auto plain = TxHTTPRequest::requestWithURL(Url::parse(peer.baseUrl() + "/plain"));
    auto own = TxHTTPRequest::requestWithURL(Url::parse(peer.baseUrl() + "/own"));
    own->setUserAgent("Tester/2");
    for (const auto& request : {plain, own}) {
        auto recorder = RequestReportRecorder::attach(*request);
        request->startAsynchronous();
        // Waiting for the end of each request fixes the order in the peer's record, so index 0 is
        // the plain request and index 1 the one with its own agent.
        ASSERT_TRUE(recorder->waitForEnd());
    }
    ASSERT_EQ(peer.recorder().requests().size(), 2u);
    EXPECT_EQ(peer.recorder().requests()[0].header("User-Agent"), built);
    EXPECT_EQ(peer.recorder().requests()[1].header("User-Agent"), "Tester/2");
}
