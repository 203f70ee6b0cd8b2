#pragma once

#include <string>
#include <string_view>

#include "testserver/FormText.h"
#include "testserver/MicroblogRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback's check of OAuth 1.0 signatures (RFC 5849, section 3.4) with
// one departure: a pair that appears more than once with the same value
// counts once, since the Tencent share kit repeats "oauth_callback" and
// "oauth_verifier" in its addresses. Methods "HMAC-SHA1" and "PLAINTEXT".
// Parameters are given decoded. Stateless.
class OAuth1Signature {
public:
    static constexpr const char* kSignatureName = "oauth_signature";

    // "METHOD&base-uri&parameters", each part encoded; oauth_signature left out.
    static std::string baseString(std::string_view method, std::string_view baseUri, FormText::Pairs parameters);
    // The parameters sorted by encoded name, then value, and joined.
    static std::string normalizedParameters(FormText::Pairs parameters);
    static std::string hmacSha1(std::string_view baseString, std::string_view consumerSecret,
                                std::string_view tokenSecret);
    // A request's OAuth parameters: its query, its header and its body.
    static FormText::Pairs parametersOf(const MicroblogRequest& request);
    // True when the request's signature is the one its parameters give.
    static bool verify(const MicroblogRequest& request, std::string_view consumerSecret, std::string_view tokenSecret);

private:
    static std::string key(std::string_view consumerSecret, std::string_view tokenSecret);
};

}  // namespace velora::testserver
