/*
 * Builds the OAuth signature of a request and delivers it as an "Authorization" header, a signed
 * parameter text or a signed multipart text. All three start from sortedPairs(), which gathers the
 * OAuth values and the request's own parameters, and pass a base string through sign() to the
 * signature provider. prepare() uses the nonce fixed at construction, while the two tx methods
 * draw a fresh one on each call; the timestamp is shared. Set the token, consumer, realm and extra
 * fields before calling prepare(), since their setters do not renew a header already made.
 */
#include "Classes/sharing/oauth/Oa1MutableURLRequest.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Classes/sharing/oauth/Oa1HMAC_SHA1SignatureProvider.h"
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::uint32_t kNonceBase = 123400;
constexpr std::uint32_t kNonceSpan = 9876599;
constexpr const char* kPhotoLineEnd = "\r\n";

std::string percentEncoded(std::string_view text) { return Oa1URLEncoding::URLEncodedString(text); }

std::string pair(std::string_view name, std::string_view value) {
    return percentEncoded(name) + "=" + percentEncoded(value);
}

// Testing the text instead of an index is enough to place the "&", because a pair holds at least
// its "=" and so is not empty.
std::string joined(const std::vector<std::string>& pairs) {
    std::string text;
    for (const auto& each : pairs) {
        if (!text.empty()) text += '&';
        text += each;
    }
    return text;
}

// Whole seconds, rounded down: 1700000000.9 gives "1700000000".
std::string currentTimestamp() {
    return format("%ld", static_cast<long>(std::floor(Clock::current().wallNow().secondsSince1970)));
}

// Writes the value as given, so any encoding it needs has to be done by the caller.
std::string quotedField(std::string_view name, std::string_view value) {
    return std::string(name) + "=\"" + std::string(value) + "\"";
}

// One part of the multipart text of txPhotoBaseString().
std::string photoPart(std::string_view name, std::string_view value) {
    return std::string(kPhotoLineEnd) + "--" + Oa1MutableURLRequest::kPhotoBoundary + kPhotoLineEnd +
           "Content-Disposition: form-data; name=\"" + std::string(name) + "\"" + kPhotoLineEnd + kPhotoLineEnd +
           std::string(value);
}

std::string photoClosing() {
    return std::string(kPhotoLineEnd) + "--" + Oa1MutableURLRequest::kPhotoBoundary + kPhotoLineEnd;
}

}  // namespace

Oa1MutableURLRequest::Oa1MutableURLRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token,
                                           std::optional<std::string> realm,
                                           Oa1SignatureProviderRef signatureProvider)
    : Oa1MutableURLRequest(std::move(url), std::move(consumer), std::move(token), std::move(realm),
                           std::move(signatureProvider), Device::current().makeUuid(), currentTimestamp()) {}

// A missing token becomes the empty token and a null provider becomes HMAC-SHA1, so the methods
// below read both without a check.
Oa1MutableURLRequest::Oa1MutableURLRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token,
                                           std::optional<std::string> realm,
                                           Oa1SignatureProviderRef signatureProvider, std::string nonce,
                                           std::string timestamp)
    : URLRequest(std::move(url)),
      consumer_(std::move(consumer)),
      token_(token ? std::move(*token) : Oa1Token()),
      realm_(realm ? std::move(*realm) : std::string()),
      signatureProvider_(signatureProvider ? std::move(signatureProvider)
                                           : std::make_shared<Oa1HMAC_SHA1SignatureProvider>()),
      nonce_(std::move(nonce)),
      timestamp_(std::move(timestamp)) {
    setCachePolicy(kReloadIgnoringLocalCacheData);
    setTimeoutInterval(kTimeoutInterval);
}

// A second value for the same name replaces the first.
void Oa1MutableURLRequest::setOAuthParameterName(std::string name, std::string value) {
    extraOAuthParameters_[std::move(name)] = std::move(value);
}

void Oa1MutableURLRequest::prepare() {
    // The signature has to be stored first, because authorizationHeader() reads it from
    // signature_.
    signature_ = sign(signatureBaseString());
    setValueForHTTPHeaderField(authorizationHeader(), kAuthorizationHeader);
}

std::string Oa1MutableURLRequest::signatureBaseString() { return baseStringOver(joined(sortedPairs(nonce_))); }

std::string Oa1MutableURLRequest::txBaseString() {
    // Kept in one variable because the nonce is new on each call: the text that is signed and the
    // text that is returned must carry the same one.
    const std::string parameterText = joined(sortedPairs(generateNonce()));
    return parameterText + "&oauth_signature=" + percentEncoded(sign(baseStringOver(parameterText)));
}

std::string Oa1MutableURLRequest::txPhotoBaseString() {
    std::string text;
    for (const auto& each : sortedPairs(generateNonce())) {
        // Encoding has escaped any "=" inside a name or value, so find and rfind meet at the same
        // separator. "oauth_version=1.0" splits at index 13 into "oauth_version" and "1.0"; the
        // value stays percent-encoded in its part.
        const std::size_t equals = each.find('=');
        text += photoPart(each.substr(0, equals), each.substr(each.rfind('=') + 1));
    }
    text += photoClosing();
    // The signature covers the parts up to and including the first closing line. Its own part is
    // added afterwards and is not in the signed text.
    const std::string photoSignature = sign(baseStringOver(text));
    return text + photoPart("oauth_signature", percentEncoded(photoSignature)) + photoClosing();
}

std::string Oa1MutableURLRequest::generateNonce() {
    const Bytes random = crypto::SecureRandom::bytes(sizeof(std::uint32_t));
    std::uint32_t number = 0;
    // Copying the bytes avoids reading an integer through a pointer of another type; their order
    // does not matter, as they are random.
    std::memcpy(&number, random.data(), sizeof number);
    // The remainder runs from 0 to 9876598, so the sum stays within 32 bits. A random 9876600
    // leaves 1 and gives "123401".
    return format("%u", number % kNonceSpan + kNonceBase);
}

std::vector<std::string> Oa1MutableURLRequest::sortedPairs(const std::string& nonce) {
    std::vector<std::string> pairs = {pair("oauth_consumer_key", consumer_.key()),
                                      pair("oauth_signature_method", signatureProvider_->name()),
                                      pair("oauth_timestamp", timestamp_), pair("oauth_nonce", nonce),
                                      pair("oauth_version", kVersion)};
    // An empty key leaves the parameter out altogether. authorizationHeader() makes the same test,
    // and the two must agree so that the header sends what was signed.
    if (!token_.key().empty()) pairs.push_back(pair(Oa1Token::kTokenName, token_.key()));
    if (!token_.pin().empty()) pairs.push_back(pair(Oa1Token::kVerifierName, token_.pin()));
    // Reading can change the request, which is why this method is not const: a multipart request
    // loses its query here, so a later call finds no parameters there.
    if (auto parameters = Oa1ParameterAdditions::parameters(*this)) {
        for (const auto& parameter : *parameters) pairs.push_back(parameter.URLEncodedNameValuePair());
    }
    // Compares whole encoded pairs, so equal names are ordered by value as text: "b=1", "a=2",
    // "a=10" become "a=10", "a=2", "b=1".
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The query is cut from the address because its parameters already come in through the parameter
// text. That text is encoded a second time here, so the pair "a=b%20c" enters as "a%3Db%2520c" and
// its own "&" signs cannot be taken for the separators between the three parts.
std::string Oa1MutableURLRequest::baseStringOver(const std::string& parameterText) const {
    return httpMethod() + "&" + percentEncoded(Oa1ParameterAdditions::URLStringWithoutQuery(url())) + "&" +
           percentEncoded(parameterText);
}

// The "&" stays even when the token has no secret: a consumer secret "abc" with the empty token
// gives the key "abc&".
std::string Oa1MutableURLRequest::signingKey() const {
    return percentEncoded(consumer_.secret()) + "&" + percentEncoded(token_.secret());
}

std::string Oa1MutableURLRequest::sign(const std::string& baseString) const {
    return signatureProvider_->signClearText(baseString, signingKey());
}

std::string Oa1MutableURLRequest::authorizationHeader() const {
    std::vector<std::string> fields = {quotedField("realm", percentEncoded(realm_)),
                                       quotedField("oauth_consumer_key", percentEncoded(consumer_.key()))};
    if (!token_.key().empty()) fields.push_back(quotedField(Oa1Token::kTokenName, percentEncoded(token_.key())));
    fields.push_back(quotedField("oauth_signature_method", percentEncoded(signatureProvider_->name())));
    // Base64 can hold "+", "/" and "=", so the signature is encoded like the other values.
    fields.push_back(quotedField("oauth_signature", percentEncoded(signature_)));
    fields.push_back(quotedField("oauth_timestamp", timestamp_));
    fields.push_back(quotedField("oauth_nonce", nonce_));
    fields.push_back(quotedField("oauth_version", kVersion));
    for (const auto& [name, value] : extraOAuthParameters_) fields.push_back(quotedField(percentEncoded(name), percentEncoded(value)));
    if (!token_.pin().empty()) fields.push_back(quotedField(Oa1Token::kVerifierName, token_.pin()));
    std::string header = "OAuth ";
    for (std::size_t i = 0; i < fields.size(); ++i) header += (i ? ", " : "") + fields[i];
    return header;
}

}  // namespace velora::app
