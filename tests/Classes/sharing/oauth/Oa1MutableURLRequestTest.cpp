/*
 * Checks the texts an OAuth 1 request produces, mostly against published examples. Passing a fixed
 * nonce and timestamp to the constructor makes the base string, signature and header exact texts
 * that can be compared whole. The base string is built from the method, the address and the sorted
 * parameters; prepare() signs it and writes the Authorization header. The two tx methods instead
 * return a text that carries its own signature.
 */
#include "Classes/sharing/oauth/Oa1MutableURLRequest.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Classes/sharing/oauth/Oa1HMAC_SHA1SignatureProvider.h"
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"
#include "Classes/sharing/oauth/Oa1PlaintextSignatureProvider.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"

namespace velora::app {
namespace {

const Oa1Consumer kPhotosConsumer("dpf43f3p2l4k3l03", "kd24iq12o263ja94");

// Only for literals known to parse, since the result is dereferenced unchecked.
Url url(const char* text) { return *Url::parse(text); }

// The last two constructor arguments fix the nonce and the timestamp. A null provider means
// HMAC-SHA1, and a missing realm appears in the header as realm="".
Oa1MutableURLRequest photosRequest(std::optional<Oa1Token> token, Oa1SignatureProviderRef provider = nullptr,
                                   std::optional<std::string> realm = std::nullopt) {
    return Oa1MutableURLRequest(url("http://photos.example.net/photos?file=vacation.jpg&size=original"),
                                kPhotosConsumer, std::move(token), std::move(realm), std::move(provider),
                                "kllo9940pd9333jh", "1191242096");
}

// OAuth Core 1.0, Appendix A.5.1 and A.5.2, through the long initialiser and prepare.
TEST(Oa1MutableURLRequestTest, AppendixAPhotosRequestSignsAndSetsTheHeaderInOrder) {
    auto request = photosRequest(Oa1Token("nnpp935s01sl7vtp", "pfsferu6ol9j7j98"), nullptr, "http://photos.example.net/");
    // The query pairs "file" and "size" are sorted in among the oauth_ ones, and the joined list
    // is then escaped as one text, so "=" shows as %3D and "&" as %26. The realm is not part of
    // the signed text.
    EXPECT_EQ(request.signatureBaseString(),
              "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03"
              "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
              "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    request.prepare();
    EXPECT_EQ(request.signature(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    // The header has a fixed order of its own, not the sorted one. It also escapes the signature,
    // which signature() returns as plain Base64: "+" becomes %2B, "/" %2F and "=" %3D.
    EXPECT_EQ(request.valueForHTTPHeaderField("Authorization"),
              "OAuth realm=\"http%3A%2F%2Fphotos.example.net%2F\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", "
              "oauth_token=\"nnpp935s01sl7vtp\", oauth_signature_method=\"HMAC-SHA1\", "
              "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", oauth_timestamp=\"1191242096\", "
              "oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\"");
    EXPECT_EQ(request.cachePolicy(), URLRequest::kReloadIgnoringLocalCacheData);
    EXPECT_EQ(request.timeoutInterval(), 10.0);
}

// Appendix A.2: without a token the key is the consumer secret and "&".
TEST(Oa1MutableURLRequestTest, PlaintextWithoutTokenNorRealm) {
    auto request = photosRequest(std::nullopt, std::make_shared<Oa1PlaintextSignatureProvider>());
    // The two extra parameters are set in the order oauth_callback, b_extra, but the header lists
    // them sorted, after oauth_version.
    request.setOAuthParameterName("oauth_callback", "oauth://velora");
    request.setOAuthParameterName("b_extra", "1 2");
    request.prepare();
    EXPECT_EQ(request.signature(), "kd24iq12o263ja94&");
    // A missing token leaves the pair out altogether; it is not sent with an empty value.
    EXPECT_EQ(request.signatureBaseString().find("oauth_token"), std::string::npos);
    EXPECT_EQ(request.valueForHTTPHeaderField("Authorization"),
              "OAuth realm=\"\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_signature_method=\"PLAINTEXT\", "
              "oauth_signature=\"kd24iq12o263ja94%26\", oauth_timestamp=\"1191242096\", "
              "oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\", b_extra=\"1%202\", "
              "oauth_callback=\"oauth%3A%2F%2Fvelora\"");
}

// RFC 5849, section 3.4.1.1, from its decoded parameters as a form body; the
// consumer always adds "oauth_version", which sorts last here.
TEST(Oa1MutableURLRequestTest, Rfc5849BaseStringFromDecodedParameters) {
    Oa1MutableURLRequest request(url("http://example.com/request"), Oa1Consumer("9djdj82h48djs9d2", "j49sk3j29djd"),
                                 Oa1Token("kkk9d7dh3k39sjv7", "dh893hdasih9"), std::string("Example"), nullptr,
                                 "7d8f3e4a", "137131201");
    // Must come before setParameters, which picks the place by method: a POST gets a form body, a
    // GET a new query.
    request.setHTTPMethod("POST");
    // Values are given decoded and end up escaped twice in the base string: "=%3D" becomes
    // %3D%253D as a pair and then %253D%25253D. Of the two "a3" pairs, "2 q" goes first because
    // "2" sorts before "a". "c@" goes before "c2" because its escaped form "c%40" is what is
    // compared.
    Oa1ParameterAdditions::setParameters(
        request, {{"b5", "=%3D"}, {"a3", "a"}, {"c@", ""}, {"a2", "r b"}, {"c2", ""}, {"a3", "2 q"}});
    EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.signatureBaseString(),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D"
              "%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a"
              "%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk9d7dh3k39sjv7"
              "%26oauth_version%3D1.0");
}

// Whole pair texts are compared, and "-" comes before "=".
TEST(Oa1MutableURLRequestTest, PairsSortAsWholeTexts) {
    auto request = photosRequest(std::nullopt);
    // These replace the photo's query. Sorting by name alone would put "a" first, being a prefix
    // of "a-b"; comparing "a=1" with "a-b=2" puts it second.
    Oa1ParameterAdditions::setParameters(request, {{"a", "1"}, {"a-b", "2"}});
    const std::string base = request.signatureBaseString();
    EXPECT_LT(base.find("a-b%3D2"), base.find("a%3D1")) << base;
}

TEST(Oa1MutableURLRequestTest, TxBaseStringDrawsAFreshNonceAndSignsItsOwnText) {
    auto request = photosRequest(Oa1Token("nnpp935s01sl7vtp", "pfsferu6ol9j7j98"));
    // Group 1 is the pairs that were signed, group 2 the signature appended after them, still
    // percent-encoded.
    const std::regex shape("^(.*)&oauth_signature=([A-Za-z0-9%]+)$");
    std::set<std::string> nonces;
    for (int i = 0; i < 20; ++i) {
        const std::string signedText = request.txBaseString();
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(signedText, parts, shape)) << signedText;
        std::smatch nonce;
        ASSERT_TRUE(std::regex_search(signedText, nonce, std::regex("oauth_nonce=([0-9]+)&")));
        const long value = std::stol(nonce[1]);
        // The nonce here is a decimal number from 123400 to 9999998, both ends allowed, and not
        // the one given to the constructor.
        EXPECT_GE(value, 123400);
        EXPECT_LE(value, 9999998);
        nonces.insert(nonce[1]);
        // The signature is that of the returned pairs, under the request's key.
        const std::string base = "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&" +
                                 Oa1URLEncoding::URLEncodedString(parts[1].str());
        EXPECT_EQ(parts[2].str(), Oa1URLEncoding::URLEncodedString(Oa1HMAC_SHA1SignatureProvider().signClearText(
                                      base, "kd24iq12o263ja94&pfsferu6ol9j7j98")));
    }
    // Random draws may repeat, so 16 different values out of 20 are enough.
    EXPECT_GT(nonces.size(), 15u);
    // Twenty calls have left the request itself alone: no header was set, and its own base string
    // still uses the constructor's nonce.
    EXPECT_FALSE(request.valueForHTTPHeaderField("Authorization"));
    EXPECT_NE(request.signatureBaseString().find("kllo9940pd9333jh"), std::string::npos) << "the header keeps its own";
}

TEST(Oa1MutableURLRequestTest, TxPhotoBaseStringIsMultipartWithASignaturePart) {
    auto request = photosRequest(std::nullopt);
    const std::string text = request.txPhotoBaseString();
    EXPECT_TRUE(text.starts_with("\r\n--MbShareKit\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nvacation.jpg"))
        << text;
    // The run of pairs ends with a boundary line, and the signature part begins with a line break
    // and a boundary of its own, so two boundaries stand in a row. The comparison is exact, down
    // to each CRLF.
    EXPECT_NE(text.find("name=\"size\"\r\n\r\noriginal\r\n--MbShareKit\r\n\r\n--MbShareKit\r\n"
                        "Content-Disposition: form-data; name=\"oauth_signature\"\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("\r\n--MbShareKit\r\n"));
}

TEST(Oa1MutableURLRequestTest, OwnTimestampAndNonce) {
    Oa1MutableURLRequest request(url("http://x/"), kPhotosConsumer, std::nullopt, std::nullopt, nullptr);
    // The generated values differ from run to run, so only their shape is checked: a UUID for the
    // nonce and ten digits for the timestamp, which fits Unix seconds from 2001 to 2286.
    EXPECT_TRUE(std::regex_match(request.nonce(), std::regex("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                                                             "[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")))
        << request.nonce();
    EXPECT_TRUE(std::regex_match(request.timestamp(), std::regex("[0-9]{10}"))) << request.timestamp();
    EXPECT_EQ(request.signatureProvider()->name(), "HMAC-SHA1");
}

}  // namespace
}  // namespace velora::app
