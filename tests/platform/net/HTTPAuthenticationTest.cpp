#include "platform/net/HTTPAuthentication.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"

using namespace velora::platform::crypto;
using namespace velora::platform::net;

namespace {

HTTPMessageRef reply(const std::string& head) {
    auto message = HTTPMessage::makeEmptyResponse();
    message->appendResponseBytes(head + "\r\n\r\n");
    return message;
}

DictRef credentials(const std::string& user, const std::string& password, const std::string& domain = "") {
    auto dict = Dict::make({{HTTPAuthentication::kUsernameKey, Value(user)},
                            {HTTPAuthentication::kPasswordKey, Value(password)}});
    if (!domain.empty()) dict->set(HTTPAuthentication::kAccountDomainKey, Value(domain));
    return dict;
}

std::string md5Hex(const std::string& text) { return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Lower); }

// The value of `name="..."` or `name=...` in a Digest answer.
std::string field(const std::string& header, const std::string& name) {
    auto at = header.find(" " + name + "=");
    if (at == std::string::npos) return "<missing>";
    at += name.size() + 2;
    bool isQuoted = header[at] == '"';
    if (isQuoted) ++at;
    auto end = header.find(isQuoted ? '"' : ',', at);
    return header.substr(at, end - at);
}

Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes unbase64(const std::string& text) {
    Bytes out(text.size());
    int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(length) - (text.size() - text.find_last_not_of('=') - 1));
    return out;
}

TEST(HTTPAuthenticationTest, ChoosesTheStrongestSchemeItCanAnswer) {
    struct Case {
        const char* head;
        const char* scheme;
        const char* realm;
    } cases[] = {
        {"HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"files\"", "Basic", "files"},
        {"HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"a\"\r\nWWW-Authenticate: Digest realm=\"b\", nonce=\"n\"",
         "Digest", "b"},
        {"HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=x\r\nWWW-Authenticate: NTLM", "NTLM", ""},
        {"HTTP/1.1 401 No\r\nWWW-Authenticate: Digest realm=\"b\", nonce=\"n\", algorithm=SHA-256\r\n"
         "WWW-Authenticate: Basic realm=\"a\"",
         "Basic", "a"},
        {"HTTP/1.1 407 Proxy\r\nProxy-Authenticate: Basic realm=\"proxy\"", "Basic", "proxy"},
    };
    for (const auto& c : cases) {
        auto challenge = HTTPAuthentication::createFromResponse(*reply(c.head));
        ASSERT_TRUE(challenge) << c.head;
        EXPECT_EQ(challenge->method(), c.scheme) << c.head;
        EXPECT_EQ(challenge->realm(), c.realm) << c.head;
    }
}

TEST(HTTPAuthenticationTest, NoUsableChallengeGivesNoObject) {
    for (const char* head : {"HTTP/1.1 401 No", "HTTP/1.1 401 No\r\nWWW-Authenticate: Negotiate",
                             "HTTP/1.1 401 No\r\nWWW-Authenticate: Digest realm=\"r\"",
                             "HTTP/1.1 407 No\r\nWWW-Authenticate: Basic realm=\"r\""}) {
        EXPECT_FALSE(HTTPAuthentication::createFromResponse(*reply(head))) << head;
    }
}

TEST(HTTPAuthenticationTest, BasicAnswerIsRefusedOnASecondChallenge) {
    auto challenge = reply("HTTP/1.1 407 P\r\nProxy-Authenticate: Basic realm=\"p\"");
    auto authentication = HTTPAuthentication::createFromResponse(*challenge);
    auto request = HTTPMessage::makeRequest("GET", *Url::parse("http://example.test/a"));
    ErrorRef error;
    EXPECT_TRUE(authentication->validFor(*challenge, &error));
    ASSERT_TRUE(authentication->applyCredentials(*request, *credentials("Aladdin", "open sesame")));
    EXPECT_EQ(request->headerFieldValue("Proxy-Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_FALSE(request->headerFieldValue("Authorization"));
    EXPECT_FALSE(authentication->validFor(*challenge, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), HTTPAuthentication::kHTTPStreamErrorDomain);
    EXPECT_EQ(error->code(), HTTPAuthentication::kBadPassword);
}

TEST(HTTPAuthenticationTest, DigestAnswerFollowsTheChallenge) {
    auto challenge = reply(
        "HTTP/1.1 401 No\r\nWWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
        "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
    auto authentication = HTTPAuthentication::createFromResponse(*challenge);
    auto request = HTTPMessage::makeRequest("GET", *Url::parse("http://www.nowhere.org/dir/index.html"));
    ASSERT_TRUE(authentication->applyCredentials(*request, *credentials("Mufasa", "Circle Of Life")));
    std::string answer = *request->headerFieldValue("Authorization");
    std::string ha1 = md5Hex("Mufasa:testrealm@host.com:Circle Of Life");
    std::string ha2 = md5Hex("GET:/dir/index.html");
    std::string expected = md5Hex(ha1 + ":dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:" + field(answer, "cnonce") +
                                  ":auth:" + ha2);
    EXPECT_EQ(field(answer, "response"), expected) << answer;
    EXPECT_EQ(field(answer, "uri"), "/dir/index.html");
    EXPECT_EQ(field(answer, "opaque"), "5ccc069c403ebaf9f0171e9517f40e41");
    EXPECT_EQ(field(answer, "nc"), "00000001");

    // A stale nonce keeps the object valid and counts afresh with the new nonce.
    auto stale = reply("HTTP/1.1 401 No\r\nWWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth\", "
                       "nonce=\"fresh\", stale=true");
    EXPECT_TRUE(authentication->validFor(*stale, nullptr));
    ASSERT_TRUE(authentication->applyCredentials(*request, *credentials("Mufasa", "Circle Of Life")));
    EXPECT_EQ(field(*request->headerFieldValue("Authorization"), "nonce"), "fresh");
    EXPECT_FALSE(authentication->validFor(*challenge, nullptr));
}

TEST(HTTPAuthenticationTest, NTLMHashMatchesTheProtocolsWorkedExample) {
    EXPECT_EQ(Hex::encode(NTLMMessage::ntlmV2Hash("User", "Domain", "Password"), Hex::Case::Lower),
              "0c868a403bfd7a93a3001ef22ef02e3f");
    NTLMMessage::Challenge challenge{fromHex("0123456789abcdef"),
                                     fromHex("02000c0044006f006d00610069006e0001000c005300650072007600650072000000"
                                             "0000"),
                                     0};
    Bytes answer = NTLMMessage::authenticate(challenge, "User", "Domain", "Password", fromHex("aaaaaaaaaaaaaaaa"), 0);
    ASSERT_EQ(NTLMMessage::typeOf(answer), 3);
    std::size_t ntOffset = answer[24] | (answer[25] << 8);
    EXPECT_EQ(Hex::encode(std::span(answer).subspan(ntOffset, 16), Hex::Case::Lower),
              "68cd0ab851e51c96aabc927bebef6a1c");
}

TEST(HTTPAuthenticationTest, NTLMNegotiatesThenAnswersTheServerChallenge) {
    auto first = reply("HTTP/1.1 401 No\r\nWWW-Authenticate: NTLM");
    auto authentication = HTTPAuthentication::createFromResponse(*first);
    ASSERT_TRUE(authentication->requiresAccountDomain());
    auto request = HTTPMessage::makeRequest("GET", *Url::parse("http://intranet.test/"));
    ASSERT_TRUE(authentication->applyCredentials(*request, *credentials("alice", "secret", "CORP")));
    std::string negotiate = request->headerFieldValue("Authorization")->substr(5);
    EXPECT_EQ(NTLMMessage::typeOf(unbase64(negotiate)), 1);

    // "NTLMSSP\0", type 2, empty target name, flags, the server's challenge, reserved, no target info.
    Bytes type2 = fromHex("4e544c4d53535000020000000000000030000000010208000123456789abcdef0000000000000000000000"
                          "0030000000");
    std::string encoded(4 * ((type2.size() + 2) / 3) + 1, '\0');
    encoded.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                                            type2.data(), static_cast<int>(type2.size()))));
    auto second = reply("HTTP/1.1 401 No\r\nWWW-Authenticate: NTLM " + encoded);
    ASSERT_TRUE(authentication->validFor(*second, nullptr));
    ASSERT_TRUE(authentication->applyCredentials(*request, *credentials("alice", "secret", "CORP")));
    EXPECT_EQ(NTLMMessage::typeOf(unbase64(request->headerFieldValue("Authorization")->substr(5))), 3);

    ErrorRef error;
    EXPECT_FALSE(authentication->validFor(*first, &error));
    EXPECT_EQ(error->code(), HTTPAuthentication::kBadPassword);
}

}  // namespace
