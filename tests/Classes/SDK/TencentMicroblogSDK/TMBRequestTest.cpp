/*
 * Runs requests against a local HTTPS test service and checks what was sent, what the delegate
 * heard and what was logged. The fixture starts the server, makes its authority trusted and issues
 * a grant; signedRequest builds a request from that grant, and run connects it and turns the main
 * run loop until a fresh recorder hears the end. Tests then read the recorder, the last recorded
 * request and the service's timeline, arming a fault beforehand where an exchange must go wrong.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"

#include <gtest/gtest.h>

#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/TLSContext.h"
#include "support/log/CapturingLogger.h"
#include "support/graphics/TestPictures.h"
#include "testserver/TencentMicroblogService.h"

namespace velora::app {
namespace {

using testserver::MicroblogFaults;
using testserver::RecordedRequest;
using testserver::TencentMicroblogService;
using testserver::TestServer;

constexpr auto kReplyPatience = std::chrono::seconds(20);

// Records what a request tells its delegate.
struct Recorder : MbRequestDelegate {
    int responses = 0;
    Bytes raw;
    ErrorRef error;
    Value result;
    // Set on failure as on success, so that run stops waiting either way.
    bool ended = false;

    void requestDidReceiveResponse(TMBRequest&, const URLResponseRef&) override { ++responses; }
    // Replaces rather than appends, so comparing raw with a whole reply relies on the data
    // arriving in one call.
    void requestDidReceiveRawData(TMBRequest&, const Bytes& data) override { raw = data; }
    void requestDidFailWithError(TMBRequest&, const ErrorRef& failure) override {
        error = failure;
        ended = true;
    }
    void requestDidFinishLoadingWithResult(TMBRequest&, const Value& value) override {
        result = value;
        ended = true;
    }
};

class TMBRequestTest : public ::testing::Test {
protected:
    TestServer server;
    TencentMicroblogService service;
    TencentMicroblogService::Grant grant;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<testsupport::CapturingLogger> logger;

    void SetUp() override {
        // The service is installed before the server starts, and the authority must be trusted
        // before the first request, or the TLS handshake would fail.
        service.install(server);
        server.start();
        TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        grant = service.issueGrant();
        logger = testsupport::CapturingLogger::attach();
    }

    void TearDown() override {
        // Flushed while the logger is still attached, so that pending lines are among those
        // searched below.
        formats::log::ZLLog::flushLog();
        logger->detach();
        // The setting is static and would otherwise carry over into the next test.
        TLSContext::setExtraTrustedAuthorityFile("");
        for (const std::string& line : logger->messages()) {
            for (const std::string& secret : {grant.accessToken, grant.openKey, grant.refreshToken}) {
                // Checked after each test of this fixture: no line may hold the access token, open
                // key or refresh token.
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }

    std::string api(const std::string& path) const {
        return server.httpsBaseUrl() + TencentMicroblogService::kPrefix + "/api/" + path;
    }

    TMBRequestRef signedRequest(const std::string& path, const std::string& method, DictRef params,
                                TMBRequest::PostDataType kind = TMBRequest::kPostDataNone) {
        // The trailing "?" lets the common parameters open the query. The recorder passed here is
        // only a placeholder when run is used, as run installs its own.
        return TMBRequest::requestWithURLAccessToken(api(path) + "?", grant.accessToken, MicroblogSettings::kTencentAppKey,
                                                     grant.openId, "10.0.0.8", "2.a", "all", kind, method,
                                                     std::move(params), nullptr, recorder);
    }

    void run(const TMBRequestRef& request) {
        // A new recorder for each request keeps an earlier result or error out of the next checks.
        // It must become the delegate before connect, or the reply could go to the old one.
        recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder);
        request->connect();
        // A failed ASSERT returns from run alone; the calling test goes on with whatever the
        // recorder holds.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->ended; }, kReplyPatience));
        EXPECT_TRUE(request->complete());
    }

    RecordedRequest lastRequest() { return server.recorder().requests().back(); }
};

TEST_F(TMBRequestTest, GetParametersFollowAfterAmpersandOrQuestionMark) {
    auto timeline = signedRequest("statuses/home_timeline", "GET",
                                  Dict::make({{"format", "json"}, {"pageflag", 0}, {"reqnum", 5}}));
    run(timeline);
    const std::string common = "access_token=" + grant.accessToken + "&oauth_consumer_key=" +
                               MicroblogSettings::kTencentAppKey + "&openid=" + grant.openId +
                               "&clientip=10.0.0.8&oauth_version=2.a&scope=all";
    // The request's own parameters follow the common ones in the order given, with numbers written
    // in decimal; a pageflag of 0 is sent and not taken as absent.
    EXPECT_EQ(lastRequest().query, common + "&format=json&pageflag=0&reqnum=5");
    ASSERT_TRUE(recorder->result.isDict()) << recorder->result.description();
    EXPECT_EQ(recorder->result["errorcode"].intValue(), 0);
    EXPECT_EQ(recorder->responses, 1);

    // No common parameters: "?" opens the query, and the service's refusal
    // ("errorcode" 3) comes back as error 100 carrying the reply.
    run(TMBRequest::requestWithURLHttpMethod(api("user/info"), "GET", Dict::make({{"format", "json"}}),
                                             TMBRequest::kPostDataNone, nullptr, recorder));
    EXPECT_EQ(lastRequest().query, "format=json");
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->domain(), "TCSDKError");
    EXPECT_EQ(recorder->error->code(), TMBRequest::kReplyError);
    EXPECT_EQ(recorder->error->userInfo()->get("errorcode").intValue(), 3);
    EXPECT_NE(std::string(recorder->raw.begin(), recorder->raw.end()).find("\"errorcode\":3"), std::string::npos);
}

TEST_F(TMBRequestTest, PostBodiesOfTheThreeKinds) {
    // Builds a new dictionary on each call, so setting pic on one leaves the others as they were.
    const auto params = [] { return Dict::make({{"format", "json"}, {"content", "云 a+b&c"}, {"clientip", "1.2.3.4"}}); };
    run(signedRequest("t/add", "POST", params(), TMBRequest::kPostDataNone));
    EXPECT_EQ(lastRequest().body, "");
    EXPECT_EQ(lastRequest().query.find("content"), std::string::npos) << "a POST keeps its address";
    EXPECT_EQ(recorder->error->code(), TMBRequest::kReplyError) << "no content reached the service";

    run(signedRequest("t/add", "POST", params(), TMBRequest::kPostDataForm));
    // Percent-encoding works on UTF-8 bytes: 云 becomes three escapes, the space %20, + %2B and &
    // %26. Left bare, the & would end the content field early.
    EXPECT_EQ(lastRequest().body, "format=json&content=%E4%BA%91%20a%2Bb%26c&clientip=1.2.3.4");
    EXPECT_EQ(recorder->result["errorcode"].intValue(), 0);
    EXPECT_EQ(service.timeline().statuses().at(0).text, "云 a+b&c");

    const graphics::Image picture = testsupport::TestPictures::photoLike(12, 7);
    auto withPicture = params();
    withPicture->set("pic", MicroblogPicture::value(picture));
    run(signedRequest("t/add_pic", "POST", withPicture, TMBRequest::kPostDataMultipart));
    EXPECT_EQ(recorder->result["errorcode"].intValue(), 0) << recorder->result.description();
    const std::string body = lastRequest().body;
    EXPECT_EQ(lastRequest().header("Content-Type"),
              "multipart/form-data; boundary=010epzgrhyiuoxqtahfd43prrvrp428p16ytmllzxitw1op");
    EXPECT_TRUE(body.starts_with("--010epzgrhyiuoxqtahfd43prrvrp428p16ytmllzxitw1op\r\n"
                                 "Content-Disposition: form-data; name=\"format\"\r\n\r\njson\r\n"));
    // The picture's data opens with the PNG signature, which is why PngCodec reads it back below.
    EXPECT_NE(body.find("name=\"pic\";filename=\"image\"\r\nContent-Type:\"image/jpeg\"\r\n\r\n\x89PNG"),
              std::string::npos);
    EXPECT_TRUE(body.ends_with("\r\n--010epzgrhyiuoxqtahfd43prrvrp428p16ytmllzxitw1op--\r\n"));
    // Index 0 is the newest status; the text posted above has moved down.
    const auto stored = service.timeline().statuses().at(0);
    ASSERT_TRUE(stored.picture);
    const auto decoded = graphics::PngCodec::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(stored.picture->data()), stored.picture->size()), {});
    ASSERT_TRUE(decoded.image);
    // Unequal sides would reveal a swapped width and height.
    EXPECT_EQ(decoded.image->pixelWidth(), 12);
    EXPECT_EQ(decoded.image->pixelHeight(), 7);
}

TEST_F(TMBRequestTest, RepliesInGb18030NotJsonAndBareNumbers) {
    // Posted first so that the timeline has a non-ASCII text to return in GB18030.
    run(signedRequest("t/add", "POST", Dict::make({{"content", "云"}, {"clientip", "1"}}), TMBRequest::kPostDataForm));
    service.faults().arm(MicroblogFaults::Fault::Gb18030);
    run(signedRequest("statuses/home_timeline", "GET", Dict::make({{"format", "json"}})));
    EXPECT_EQ(recorder->result["data"]["info"][std::size_t{0}]["text"].string(), "云");

    // The bare 42 and the quoted text are JSON values, yet they must end as parse errors just like
    // the plain prose.
    for (const char* text : {"42", "this is no JSON", "\"text\""}) {
        service.faults().arm(MicroblogFaults::Fault::Text, text);
        run(signedRequest("user/info", "GET", nullptr));
        ASSERT_TRUE(recorder->error) << text;
        EXPECT_EQ(recorder->error->code(), TMBRequest::kParseError) << text;
        // The code is kept as text, and the raw data arrives even though parsing failed.
        EXPECT_EQ(recorder->error->userInfo()->get(TMBRequest::kErrorCodeKey), Value("200"));
        EXPECT_EQ(std::string(recorder->raw.begin(), recorder->raw.end()), text);
    }
    service.faults().arm(MicroblogFaults::Fault::ServerErrorHtml);
    run(signedRequest("user/info", "GET", nullptr));
    EXPECT_EQ(recorder->error->code(), TMBRequest::kParseError);
}

TEST_F(TMBRequestTest, CutExchangesFailAndAStoppedOneStaysIncomplete) {
    service.faults().arm(MicroblogFaults::Fault::CutRequestBody);
    run(signedRequest("t/add", "POST", Dict::make({{"content", "a"}, {"clientip", "1"}}), TMBRequest::kPostDataForm));
    ASSERT_TRUE(recorder->error);
    // The exchange broke before there was a reply to judge, so the error comes from another domain
    // than the request's own.
    EXPECT_NE(recorder->error->domain(), "TCSDKError");
    EXPECT_EQ(service.timeline().size(), 0u);

    auto stopped = signedRequest("user/info", "GET", nullptr);
    auto quiet = std::make_shared<Recorder>();
    stopped->setDelegate(quiet);
    stopped->connect();
    stopped->disconnect();
    // Besides posting, this run turns the main loop, which gives any late callback of the stopped
    // request a chance to show up in quiet.
    run(signedRequest("t/add", "POST", Dict::make({{"content", "b"}, {"clientip", "1"}}), TMBRequest::kPostDataForm));
    EXPECT_EQ(service.timeline().size(), 1u);
    EXPECT_FALSE(stopped->complete());
    EXPECT_FALSE(quiet->ended);
    EXPECT_EQ(quiet->responses, 0);
}

TEST_F(TMBRequestTest, SynchronousGetAndTheLoggedAddress) {
    const std::string address = api("user/info") + "?access_token=" + grant.accessToken + "&oauth_consumer_key=" +
                                MicroblogSettings::kTencentAppKey + "&openid=" + grant.openId +
                                "&clientip=1&oauth_version=2.a&scope=all";
    // This overload returns the reply's bytes directly, without a delegate or a turn of the run
    // loop.
    const auto reply = TMBRequest::requestWithURL(address)->connect(address);
    ASSERT_TRUE(reply);
    EXPECT_NE(std::string(reply->begin(), reply->end()).find("\"name\":\"velora_tester\""), std::string::npos);
    EXPECT_FALSE(TMBRequest::requestWithURL("")->connect("http://127.0.0.1:1/closed"));

    run(signedRequest("user/info", "GET", nullptr));
    formats::log::ZLLog::flushLog();
    const auto lines = logger->messages();
    ASSERT_FALSE(lines.empty());
    // The token's value gives way to asterisks while the path and the parameter's name stay
    // readable. Using back() relies on the address being the last line logged.
    EXPECT_TRUE(lines.back().starts_with("URL String:" + api("user/info") + "?access_token=********&")) << lines.back();
}

TEST_F(TMBRequestTest, AnUntrustedCertificateStopsTheExchangeBeforeAnyTokenIsSent) {
    // Withdraws the trust that SetUp granted, so the handshake fails.
    TLSContext::setExtraTrustedAuthorityFile("");
    const std::size_t before = server.recorder().count();
    run(signedRequest("user/info", "GET", nullptr));
    ASSERT_TRUE(recorder->error);
    EXPECT_NE(recorder->error->domain(), TMBRequest::kErrorDomain);
    // The token travels in the query, so an unchanged count shows that no request carrying it was
    // recorded by the server.
    EXPECT_EQ(server.recorder().count(), before);
}

}  // namespace
}  // namespace velora::app
