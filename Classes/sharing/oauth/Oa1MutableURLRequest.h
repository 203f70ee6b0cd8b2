#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/sharing/oauth/Oa1Consumer.h"
#include "Classes/sharing/oauth/Oa1SignatureProviding.h"
#include "Classes/sharing/oauth/Oa1Token.h"
#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

class Oa1MutableURLRequest;
using Oa1MutableURLRequestRef = std::shared_ptr<Oa1MutableURLRequest>;

// A URL request signed for OAuth 1.0 (RFC 5849, oauth_version "1.0") under
// a consumer and a token (the empty token when there is none). prepare()
// puts the signature in an "Authorization" header; txBaseString() returns a
// signed parameter text for the address instead (the Tencent form). Both
// sign the request's parameters (Oa1ParameterAdditions) with the OAuth ones,
// as whole "name=value" pairs, percent-encoded and sorted as texts. Made with
// the cache ignored and a 10-second time-out. A plain value; the main thread
// uses it.
class Oa1MutableURLRequest : public URLRequest {
public:
    static constexpr double kTimeoutInterval = 10.0;
    static constexpr const char* kAuthorizationHeader = "Authorization";
    static constexpr const char* kVersion = "1.0";
    // Of the multipart text txPhotoBaseString() returns.
    static constexpr const char* kPhotoBoundary = "MbShareKit";

    // Its own timestamp (seconds since 1970, from the run loop's clock) and
    // nonce (a fresh UUID). No realm is the empty realm; no provider is
    // HMAC-SHA1.
    Oa1MutableURLRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token,
                         std::optional<std::string> realm, Oa1SignatureProviderRef signatureProvider);
    Oa1MutableURLRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token,
                         std::optional<std::string> realm, Oa1SignatureProviderRef signatureProvider,
                         std::string nonce, std::string timestamp);

    const Oa1Consumer& consumer() const { return consumer_; }
    void setConsumer(Oa1Consumer consumer) { consumer_ = std::move(consumer); }
    const Oa1Token& token() const { return token_; }
    void setToken(Oa1Token token) { token_ = std::move(token); }
    const std::string& realm() const { return realm_; }
    void setRealm(std::string realm) { realm_ = std::move(realm); }
    // Empty until prepare() signs.
    const std::string& signature() const { return signature_; }
    const Oa1SignatureProviderRef& signatureProvider() const { return signatureProvider_; }
    void setSignatureProvider(Oa1SignatureProviderRef provider) { signatureProvider_ = std::move(provider); }
    const std::string& nonce() const { return nonce_; }
    const std::string& timestamp() const { return timestamp_; }
    void setTimestamp(std::string timestamp) { timestamp_ = std::move(timestamp); }
    // Header fields after the OAuth ones, in name order; never signed.
    const std::map<std::string, std::string>& extraOAuthParameters() const { return extraOAuthParameters_; }

    void setOAuthParameterName(std::string name, std::string value);

    // Signs with the request's own nonce and sets the "Authorization" header.
    void prepare();
    // "METHOD&address&pairs", as prepare() signs it.
    std::string signatureBaseString();
    // The sorted pairs with a fresh nonce, then "&oauth_signature=" and the
    // encoded signature; sets no header.
    std::string txBaseString();
    // The pairs with a fresh nonce as a multipart text, then a signed
    // "oauth_signature" part.
    std::string txPhotoBaseString();
    // A decimal from 123400 to 9999998.
    static std::string generateNonce();

private:
    Oa1Consumer consumer_;
    Oa1Token token_;
    std::string realm_;
    std::string signature_;
    Oa1SignatureProviderRef signatureProvider_;
    std::string nonce_;
    std::string timestamp_;
    std::map<std::string, std::string> extraOAuthParameters_;

    // The encoded pairs of the OAuth parameters and the request's own,
    // sorted as texts.
    std::vector<std::string> sortedPairs(const std::string& nonce);
    std::string baseStringOver(const std::string& parameterText) const;
    std::string signingKey() const;
    std::string sign(const std::string& baseString) const;
    std::string authorizationHeader() const;
};

}  // namespace velora::app
