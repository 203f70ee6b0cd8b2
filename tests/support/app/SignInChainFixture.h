#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "Classes/session/signin/LoginRequest.h"
#include "platform/foundation/ManualClock.h"
#include "support/system/TempDirectory.h"
#include "testserver/LoopbackServices.h"
#include "testserver/TestServer.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A delegate that writes down every call, as "type/status" or the
// operation's name, and answers the optional operations as told.
class RecordingLoginDelegate : public app::LoginRequestDelegate {
public:
    std::vector<std::string> calls;
    bool answersOptional = true;
    // Called with each picture-code picture, after it is written down.
    std::function<void(const std::optional<Bytes>&)> onPicture;

    void updataLoginValue(int type, int status) override;
    void showLoading() override { calls.push_back("showLoading"); }
    void showVerificationView() override { calls.push_back("showVerificationView"); }
    void hidVerificationView() override { calls.push_back("hidVerificationView"); }
    void getPicVerificationImag(const std::optional<Bytes>& picture) override;
    bool respondsToShowLoading() const override { return answersOptional; }
    bool respondsToShowVerificationView() const override { return answersOptional; }
    bool respondsToHidVerificationView() const override { return answersOptional; }
    bool respondsToGetPicVerificationImag() const override { return answersOptional; }

    bool heard(const std::string& call) const;
};

// The loopback service with every service velora-cloudsim serves (the
// portal wanting the picture code after one wrong password), the loopback server set
// configured for LoginRequest, a fresh data folder and a manual clock, a
// LoginRequest with a recording delegate, and a counter of the replies the
// chain gets. Each test runs with a session whose sign-in fields are empty.
class SignInChainFixture : public ::testing::Test {
public:
    class ReplyCounter : public ICloudProtocolUI {
    public:
        int replies = 0;
        void handleResponse(const DictRef&, int, int) override { ++replies; }
    };

    static constexpr int kChainTypes[] = {1000, 1001, 1003, 1007, 1010, 1015, 1018, 6000};

    TempDirectory folder;
    std::shared_ptr<ManualClock> clock;
    TestServer server;
    TestSubscriber subscriber;
    std::unique_ptr<LoopbackServices> loopback;
    CloudService* cloud = nullptr;
    SignInService* signInService = nullptr;
    std::shared_ptr<ReplyCounter> counter = std::make_shared<ReplyCounter>();
    std::shared_ptr<RecordingLoginDelegate> delegate = std::make_shared<RecordingLoginDelegate>();
    std::shared_ptr<app::LoginRequest> request;

    void SetUp() override;
    void TearDown() override;

    // Runs the main loop until `done`; whenever no request is on its way,
    // the clock moves on by one 0.3 s step.
    bool pumpUntil(const std::function<bool()>& done);
    // Lets the chain go on for a few more steps, for calls that must not come.
    void settle();
    bool quiet();
    void setSubscriberState(const std::function<void(TestSubscriber&)>& change);
    // Messages of the alerts on screen, earliest first.
    static std::vector<std::string> alertMessages();
};

}  // namespace velora::testsupport
