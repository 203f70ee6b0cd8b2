/*
 * Checks how requests answer Basic, Digest and NTLM challenges, and where the credentials come
 * from: the URL, the request, the session, the kept store or the delegate. Basic runs against a
 * real nginx, while Digest and NTLM use scripted servers that compute or decode the messages
 * themselves. A request is first refused with 401, then repeats itself with an answer or fails
 * with an authentication error. Credentials that worked stay in the session store, which is shared
 * between tests, so tests clear it before they rely on its being empty.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Paths.h"
#include "platform/net/NTLMMessage.h"
#include "support/system/NginxServer.h"
#include "support/transport/QuietNetwork.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// The server puts the nonce and realm into its challenge and also into the hash it expects, so
// both uses must share these values.
constexpr const char* kDigestNonce = "6f2b9a41c3";
constexpr const char* kDigestRealm = "vault@loopback";

// A delegate that answers a challenge with the credentials it was given, or
// cancels when it has none.
class Answerer : public RequestReportRecorder {
public:
    Answerer(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password)) {}
    // Adds the authentication callback to those the recorder already answers, so that finish and
    // failure are still recorded.
    bool respondsToSelector(const std::string& selector) const override {
        return selector == kAuthenticationNeeded || RequestReportRecorder::respondsToSelector(selector);
    }
    // The request waits for one of two calls: cancelling, which ends it with an error, or
    // retrying, which must come after the name and password are set.
    void authenticationNeededForRequest(TxHTTPRequest& request) override {
        ++asked;
        if (user_.empty()) {
            request.cancelAuthentication();
            return;
        }
        request.setUsername(user_);
        request.setPassword(password_);
        request.retryUsingSuppliedCredentials();
    }
    // Atomic because the test thread reads the count, while the callback may run on another
    // thread.
    std::atomic<int> asked{0};

private:
    std::string user_;
    std::string password_;
};

class TxHTTPRequestAuthenticationTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests can use server_ without
    // checking it for null.
    void SetUp() override {
        TxSessionStore::clearSession();
        if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
        server_ = std::make_unique<NginxServer>();
        std::filesystem::create_directories(server_->root() / "protected");
        server_->writeFile("protected/report.txt", "quarterly figures");
    }
    std::string protectedURL(const std::string& userInfo = "") const {
        std::string url = server_->url("/protected/report.txt");
        return userInfo.empty() ? url : "http://" + userInfo + "@" + url.substr(7);
    }
    std::unique_ptr<NginxServer> server_;
};

TEST_F(TxHTTPRequestAuthenticationTest, BasicChallengeWithoutCredentialsFailsWithoutDeliveringTheReply) {
    auto request = requestFor(protectedURL());
    auto recorder = runToEnd(*request);
    // The 401 itself must not count as a finished reply; the request ends in exactly one failure.
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
    EXPECT_EQ(request->error()->localizedDescription(), TxHTTPRequestError::kAuthenticationText);
    EXPECT_EQ(request->authenticationScheme(), "Basic");
    EXPECT_EQ(request->authenticationRealm(), NginxServer::kProtectedRealm);
}

TEST_F(TxHTTPRequestAuthenticationTest, CredentialsInTheURLOrOnTheRequestAnswerTheChallenge) {
    auto fromURL = requestFor(protectedURL(std::string(NginxServer::kProtectedUser) + ":" + NginxServer::kProtectedPassword));
    EXPECT_EQ(runToEnd(*fromURL)->finished, 1);
    EXPECT_EQ(responseText(*fromURL), "quarterly figures");
    // One retry means that the first attempt went out without credentials and the second answered
    // the challenge with those from the URL.
    EXPECT_EQ(fromURL->authenticationRetryCount(), 1);

    // Without this, the credentials just accepted from the URL would answer for the next request
    // and its own would not be tested.
    TxSessionStore::clearSession();
    auto own = requestFor(protectedURL());
    own->setUsername(NginxServer::kProtectedUser);
    own->setPassword(NginxServer::kProtectedPassword);
    EXPECT_EQ(runToEnd(*own)->finished, 1);
    EXPECT_EQ(own->responseStatusCode(), 200);

    // The answer was kept for the session: the next request sends it at once.
    auto later = requestFor(protectedURL());
    EXPECT_EQ(runToEnd(*later)->finished, 1);
    EXPECT_EQ(later->authenticationRetryCount(), 0);
    EXPECT_EQ(responseText(*later), "quarterly figures");
}

TEST_F(TxHTTPRequestAuthenticationTest, RefusedCredentialsAreForgottenAndTheDelegateAsked) {
    auto request = requestFor(protectedURL());
    request->setUsername(NginxServer::kProtectedUser);
    request->setPassword("wrong");
    // The request first tries its own wrong password. Only when that is refused is the delegate
    // asked, once, for the right one.
    auto answerer = std::make_shared<Answerer>(NginxServer::kProtectedUser, NginxServer::kProtectedPassword);
    runToEnd(*request, answerer);
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_EQ(answerer->finished, 1);
    EXPECT_EQ(responseText(*request), "quarterly figures");
    // The store may now hold the accepted password, but the refused one must not be left there for
    // later requests.
    for (const auto& record : TxSessionStore::sessionCredentialsStore()) {
        auto credentials = record->get(TxSessionStore::kCredentialsKey).dict();
        EXPECT_NE(credentials->get(TxSessionStore::kPasswordKey).string(), "wrong");
    }

    auto declined = requestFor(protectedURL());
    // The first half left good credentials in the session, which would answer this challenge
    // before the delegate is asked.
    declined->setUseSessionPersistence(false);
    auto canceller = std::make_shared<Answerer>("", "");
    runToEnd(*declined, canceller);
    EXPECT_EQ(canceller->asked, 1);
    EXPECT_EQ(canceller->failed, 1);
    EXPECT_EQ(declined->error()->code(), TxErrorAuthentication);
}

TEST_F(TxHTTPRequestAuthenticationTest, KeptCredentialsServeALaterSession) {
    TempDirectory data;
    // Points the data directory at a temporary folder, so that credentials kept by this test do
    // not mix with those of the user.
    Paths::setDataDirectory(data.path().string());
    auto first = requestFor(protectedURL());
    first->setUseKeychainPersistence(true);
    first->setUsername(NginxServer::kProtectedUser);
    first->setPassword(NginxServer::kProtectedPassword);
    EXPECT_EQ(runToEnd(*first)->finished, 1);

    // Clearing the session leaves the persistent store as the one place that still has the
    // credentials.
    TxSessionStore::clearSession();
    // This request does not use the persistent store and fails, which proves that the later
    // success does not come from the session.
    auto withoutStore = requestFor(protectedURL());
    runToEnd(*withoutStore);
    EXPECT_EQ(withoutStore->error()->code(), TxErrorAuthentication);

    auto later = requestFor(protectedURL());
    later->setUseKeychainPersistence(true);
    EXPECT_EQ(runToEnd(*later)->finished, 1);
    EXPECT_EQ(responseText(*later), "quarterly figures");
    Paths::setDataDirectory("");
}

TEST_F(TxHTTPRequestAuthenticationTest, SynchronousRequestNeverAsks) {
    auto request = requestFor(protectedURL());
    auto answerer = std::make_shared<Answerer>(NginxServer::kProtectedUser, NginxServer::kProtectedPassword);
    request->setDelegate(answerer);
    request->startSynchronous();
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
    // Gives a late callback time to arrive; checking at once could pass before a wrongly sent
    // question showed up.
    QuietNetwork::settle();
    EXPECT_EQ(answerer->asked, 0);
}

// Lower case matters because the hex text of one hash is part of the input of the next and is
// finally compared as text.
std::string md5Hex(const std::string& text) { return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Lower); }

// Reads both quoted and bare values. For nc in "nc=00000001, qop=auth" it starts after the equals
// sign and stops at the comma, giving 00000001. When no end mark follows, the length is larger
// than what is left and substr stops at the end of the header.
std::string digestField(const std::string& header, const std::string& name) {
    auto at = header.find(name + "=");
    if (at == std::string::npos) return "";
    at += name.size() + 1;
    bool isQuoted = header[at] == '"';
    if (isQuoted) ++at;
    return header.substr(at, header.find(isQuoted ? '"' : ',', at) - at);
}

// Accepts a Digest answer only when its response is the one the password gives.
ScriptedReply digestServer(const RecordedRequest& request) {
    std::string answer = request.header("Authorization");
    // Digest with qop=auth hashes user, realm and password, then method and URI, and joins both
    // results with the nonce, the count and the client's nonce. The server knows the password, so
    // it can work out the one response it will accept.
    std::string ha1 = md5Hex(std::string("carol:") + kDigestRealm + ":s3cret");
    std::string ha2 = md5Hex(request.method + ":" + digestField(answer, "uri"));
    std::string expected = md5Hex(ha1 + ":" + kDigestNonce + ":" + digestField(answer, "nc") + ":" +
                                  digestField(answer, "cnonce") + ":auth:" + ha2);
    // The first request has no Authorization header, so the prefix test fails and it gets the
    // challenge below. Comparing the URI with the path ties the answer to the resource actually
    // requested.
    if (answer.rfind("Digest ", 0) == 0 && digestField(answer, "response") == expected &&
        digestField(answer, "uri") == request.path) {
        return ScriptedReply::withLength(200, "digest ok");
    }
    return ScriptedReply::withLength(
        401, "denied", {{"WWW-Authenticate", std::string("Digest realm=\"") + kDigestRealm + "\", qop=\"auth\", nonce=\"" +
                                                kDigestNonce + "\", opaque=\"0pq\""}});
}

TEST(TxHTTPRequestDigestTest, DigestChallengeIsAnsweredWithTheComputedResponse) {
    TxSessionStore::clearSession();
    ScriptedHttpPeer peer(digestServer);
    auto request = requestFor(peer.baseUrl() + "/vault/item");
    request->setUsername("carol");
    request->setPassword("s3cret");
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(responseText(*request), "digest ok");
    EXPECT_EQ(request->authenticationScheme(), "Digest");
    // One request drew the 401 and the second carried the answer.
    EXPECT_EQ(peer.recorder().requests().size(), 2u);

    // Known to the session now: the next request answers before being asked.
    auto next = requestFor(peer.baseUrl() + "/vault/other");
    EXPECT_EQ(runToEnd(*next)->finished, 1);
    // Only one more request arrived, so the answer was sent at once, even though the path differs
    // from the first one.
    EXPECT_EQ(peer.recorder().requests().size(), 3u);

    auto wrong = requestFor(peer.baseUrl() + "/vault/item");
    // The session already knows the right password for this server, so it is left out to make sure
    // that "guess" is what gets sent.
    wrong->setUseSessionPersistence(false);
    wrong->setUsername("carol");
    wrong->setPassword("guess");
    runToEnd(*wrong);
    EXPECT_EQ(wrong->error()->code(), TxErrorAuthentication);
}

// EVP_DecodeBlock counts the padding as data, so the "=" signs are taken off the length: "TQ=="
// decodes to 3 bytes, minus 2 signs, which leaves 1. Text that is not valid base64 gives an empty
// result.
Bytes unbase64(const std::string& text) {
    Bytes out(text.size());
    int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return {};
    out.resize(static_cast<std::size_t>(length) - (text.size() - text.find_last_not_of('=') - 1));
    return out;
}

// The extra byte is for the terminating null that EVP_EncodeBlock writes. For 4 bytes the buffer
// is 4 * 2 + 1 = 9, and the resize to the returned length leaves the 8 characters.
std::string base64(const Bytes& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                                        static_cast<int>(bytes.size()))));
    return out;
}

// The UTF-16LE text of a type 3 message's security buffer at `at`.
std::string ntlmField(const Bytes& message, std::size_t at) {
    // A security buffer starts with a little-endian length in bytes and has the data's offset four
    // bytes further on. Only the low 16 bits of the offset are read, which is enough for these
    // short messages.
    std::size_t length = message[at] | (message[at + 1] << 8);
    std::size_t offset = message[at + 4] | (message[at + 5] << 8);
    std::string text;
    // Each character takes two bytes and only the low one is kept, so this suits plain ASCII
    // names: 8 bytes give the four letters of "CORP".
    for (std::size_t i = 0; i < length; i += 2) text += static_cast<char>(message[offset + i]);
    return text;
}

// An NTLM server: a bare challenge, then the server challenge for a type 1
// message, then it accepts a type 3 message from alice of CORP when
// `accepts`, else refuses it.
struct NTLMServer {
    // Must be set before the peer starts, because requests read it from then on.
    bool accepts = true;
    // Guards the fields below, since the handler may run on the peer's threads.
    std::mutex lock;
    // Message types in the order of arrival, with 0 for a request that carried no NTLM message.
    std::vector<int> types;
    std::string user;
    std::string domain;

    ScriptedReply operator()(const RecordedRequest& request) {
        std::string answer = request.header("Authorization");
        // Drops the five characters of "NTLM " before decoding; any other header counts as an
        // empty message.
        Bytes message = answer.rfind("NTLM ", 0) == 0 ? unbase64(answer.substr(5)) : Bytes();
        int type = NTLMMessage::typeOf(message);
        std::lock_guard guard(lock);
        types.push_back(type);
        if (type == 1) {
            Bytes challenge = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0,
                               1, 2, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0};
            return ScriptedReply::withLength(401, "", {{"WWW-Authenticate", "NTLM " + base64(challenge)}});
        }
        if (type == 3) {
            // In a type 3 message the domain's security buffer starts at byte 28 and the user's at
            // byte 36. Both are stored before the decision, so a test can check them after a
            // refusal too.
            domain = ntlmField(message, 28);
            user = ntlmField(message, 36);
            if (accepts) return ScriptedReply::withLength(200, "intranet");
        }
        // The same bare challenge serves as the first reply and as the refusal, so the request has
        // to tell from its own progress that its credentials were turned down.
        return ScriptedReply::withLength(401, "", {{"WWW-Authenticate", "NTLM"}});
    }
};

TEST(TxHTTPRequestNTLMTest, NTLMExchangeSendsTheThreeMessagesOnOneConnection) {
    TxSessionStore::clearSession();
    auto server = std::make_shared<NTLMServer>();
    // The server holds a mutex and cannot be copied, so the handler captures the shared pointer.
    // The test and the peer then look at the same recorded fields.
    ScriptedHttpPeer peer([server](const RecordedRequest& request) { return (*server)(request); });
    auto request = requestFor(peer.baseUrl() + "/intranet");
    // The part before the backslash is the domain, which must arrive in the type 3 message apart
    // from the user name.
    request->setUsername("CORP\\alice");
    request->setPassword("pa55");
    EXPECT_EQ(runToEnd(*request)->finished, 1);
    EXPECT_EQ(responseText(*request), "intranet");
    // The request starts without credentials, then sends type 1 to get the server challenge and
    // type 3 to answer it.
    EXPECT_EQ(server->types, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(server->domain, "CORP");
    EXPECT_EQ(server->user, "alice");
    auto requests = peer.recorder().requests();
    // NTLM authenticates a connection and not a single request, so types 1 and 3 must come from
    // the same client port.
    EXPECT_EQ(requests[1].remotePort, requests[2].remotePort);
}

TEST(TxHTTPRequestNTLMTest, RefusedNTLMCredentialsFailTheRequest) {
    TxSessionStore::clearSession();
    auto server = std::make_shared<NTLMServer>();
    server->accepts = false;
    ScriptedHttpPeer peer([server](const RecordedRequest& request) { return (*server)(request); });
    auto request = requestFor(peer.baseUrl() + "/intranet");
    request->setUsername("alice");
    request->setPassword("pa55");
    // Here the domain is set on its own instead of within the user name, and it must reach the
    // server in the same way.
    request->setDomain("CORP");
    runToEnd(*request);
    // After its type 3 message is refused, the request must end with an error and not start the
    // exchange again without end.
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorAuthentication);
    EXPECT_EQ(server->domain, "CORP");
}

TEST(TxHTTPRequestChallengeTest, ReplyWithoutUsableChallengeFailsWithCode7) {
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        // The 401 names a scheme from which the request cannot build an answer, so the failure has
        // its own code, different from that for refused or missing credentials.
        return ScriptedReply::withLength(401, "no", {{"WWW-Authenticate", "Negotiate"}});
    });
    auto request = requestFor(peer.baseUrl() + "/");
    runToEnd(*request);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorApplyingCredentials);
    EXPECT_EQ(request->error()->localizedDescription(), "Failed to get authentication object from response headers");
}

}  // namespace
