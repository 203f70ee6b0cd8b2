#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CloudClient/int/framework/IClient.h"
#include "support/PatternedBytes.h"
#include "support/TempDirectory.h"
#include "testserver/CloudService.h"
#include "testserver/ContactSyncService.h"
#include "testserver/SignInService.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

// The client library against a loopback cloud service (with the contacts
// service on the same server) on a fresh server, signed in with the service
// account's credentials, with a scratch folder.
// installSignIn() adds the sign-in chain (portal, authentication server,
// token server) for tests that sign in as the application does.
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
    std::unique_ptr<CloudService> cloud;
    std::unique_ptr<ContactSyncService> contacts;
    TempDirectory folder;
    TestSubscriber subscriber;
    std::unique_ptr<SignInService> signInService;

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
};

}  // namespace velora::testsupport
