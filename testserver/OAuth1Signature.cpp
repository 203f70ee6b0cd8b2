/*
 * Recomputes a request's OAuth 1.0 signature and compares it with the one sent. verify picks the
 * method: PLAINTEXT compares the signature with the joined secrets, while HMAC-SHA1 gathers the
 * parameters, builds the base string from them and signs it with those same secrets as key.
 * Nothing is kept between calls.
 */
#include "testserver/OAuth1Signature.h"

#include <algorithm>

#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

std::string OAuth1Signature::baseString(std::string_view method, std::string_view baseUri,
                                        FormText::Pairs parameters) {
    // The parameters end up encoded twice: each name and value on its own, then the joined text as
    // a whole, which hides its "=" and "&" from the base string's own separators.
    return std::string(method) + "&" + FormText::encode(baseUri) + "&" +
           FormText::encode(normalizedParameters(std::move(parameters)));
}

std::string OAuth1Signature::normalizedParameters(FormText::Pairs parameters) {
    // A signature cannot cover itself, so it is dropped before anything is sorted.
    std::erase_if(parameters, [](const auto& pair) { return pair.first == kSignatureName; });
    FormText::Pairs encoded;
    for (const auto& [name, value] : parameters) encoded.emplace_back(FormText::encode(name), FormText::encode(value));
    // Sorting comes after encoding because encoding can change the order, and before unique, which
    // drops only neighbouring duplicates. The pairs b=2, a=1, a=1 become "a=1&b=2".
    std::sort(encoded.begin(), encoded.end());
    encoded.erase(std::unique(encoded.begin(), encoded.end()), encoded.end());
    std::string text;
    for (const auto& [name, value] : encoded) text += (text.empty() ? "" : "&") + name + "=" + value;
    return text;
}

std::string OAuth1Signature::hmacSha1(std::string_view baseString, std::string_view consumerSecret,
                                      std::string_view tokenSecret) {
    return TextCodec::hmacSha1Base64(key(consumerSecret, tokenSecret), baseString);
}

FormText::Pairs OAuth1Signature::parametersOf(const MicroblogRequest& request) {
    FormText::Pairs parameters = request.query();
    parameters.insert(parameters.end(), request.authorization().begin(), request.authorization().end());
    parameters.insert(parameters.end(), request.body().begin(), request.body().end());
    return parameters;
}

bool OAuth1Signature::verify(const MicroblogRequest& request, std::string_view consumerSecret,
                             std::string_view tokenSecret) {
    const auto signature = request.parameter(kSignatureName);
    const auto method = request.parameter("oauth_signature_method");
    if (!signature || !method) return false;
    if (*method == "PLAINTEXT") return *signature == key(consumerSecret, tokenSecret);
    if (*method != "HMAC-SHA1") return false;
    const std::string base = baseString(request.method(), request.baseUri(), parametersOf(request));
    return *signature == hmacSha1(base, consumerSecret, tokenSecret);
}

std::string OAuth1Signature::key(std::string_view consumerSecret, std::string_view tokenSecret) {
    // The "&" stays even when a secret is empty, as before a token has been issued.
    return FormText::encode(consumerSecret) + "&" + FormText::encode(tokenSecret);
}

}  // namespace velora::testserver
