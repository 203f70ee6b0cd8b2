#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CloudClient/int/framework/IClient.h"
#include "support/foundation/PatternedBytes.h"
#include "support/system/TempDirectory.h"
#include "testserver/LoopbackServices.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The client library against every service velora-cloudsim serves, on a
// fresh server, signed in with the service account's credentials, with a
// scratch folder. installSignIn() points the client at the sign-in chain
// (portal, authentication server, token server) for tests that sign in as
// the application does.
class ClientLoopbackFixture : public ::testing::Test {
protected:
    struct Reply {
        DictRef dict;
        int status;
    };

    class ReplyCollector : public ICloudProtocolUI {
    public:
        std::vector<Reply> replies;
        void handleResponse(const DictRef& dict, int, int status) override { replies.push_back({dict, status}); }
    };

    class TransferCollector : public ITransferProtocol {
    public:
        std::vector<int> completions;
        std::function<void(int)> onCompletion;
        void fileReponse(const std::string&, int status) override {
            completions.push_back(status);
            if (onCompletion) onCompletion(status);
        }
    };

    IClient& client = IClient::sharedInstance();
    TestServer server;
    TestSubscriber subscriber;
    std::unique_ptr<LoopbackServices> loopback;
    CloudService* cloud = nullptr;
    ContactSyncService* contacts = nullptr;
    TempDirectory folder;
    // Set by installSignIn().
    SignInService* signInService = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Runs the main loop until done, for at most 20 seconds.
    static bool pumpUntil(const std::function<bool()>& done);
    // Posts and waits for the one reply.
    Reply post(const DictRef& dict, int type);
    void installSignIn();
    // 1000, then 1001 with the credential it brought, then 1010 with the
    // authentication token, as the sign-in screen posts them: the first
    // refusal, else the token server's reply.
    Reply signIn(const std::string& password);
    DictRef serviceTokenRequest();
    std::vector<RecordedRequest> requestsTo(const std::string& pathPrefix);
    // The environment that points a probe program at this loopback, with the
    // subscriber's password for its first sign-in.
    std::vector<std::string> probeVariables() const;
};

}  // namespace velora::testsupport
