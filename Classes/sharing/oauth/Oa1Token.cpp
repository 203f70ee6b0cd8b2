/*
 * Reads a token from a reply body and keeps tokens in the keychain as two items, one for the key
 * and one for the secret. Storing and reading both build the item names with itemName(), so a
 * token is found again only under the same provider name and prefix. The pin is not stored, and a
 * token read back has an empty one.
 */
#include "Classes/sharing/oauth/Oa1Token.h"

#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kKeyItemFormat = "OAUTH_%@_%@_KEY";
constexpr const char* kSecretItemFormat = "OAUTH_%@_%@_SECRET";

std::string itemName(const char* itemFormat, const std::string& providerName, const std::string& prefix) {
    // The prefix fills the first place although it is the last argument: provider "demo" and
    // prefix "main" give "OAUTH_main_demo_KEY". Swapping them would leave items already stored out
    // of reach.
    return format(itemFormat, prefix, providerName);
}

}  // namespace

Oa1Token Oa1Token::fromHTTPResponseBody(std::string_view body) {
    Oa1Token token;
    std::size_t begin = 0;
    while (begin <= body.size()) {
        const std::size_t end = std::min(body.find('&', begin), body.size());
        const std::string_view piece = body.substr(begin, end - begin);
        // Moved on before the tests below, so that each continue still goes to the next piece.
        begin = end + 1;
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = piece.substr(0, equals);
        // In "oauth_verifier=12=3" the signs stand at 14 and 17, so the length is 17 - 14 - 1 = 2
        // and the value "12". With no second "=" the length comes out huge and substr() stops at
        // the end of the piece.
        const std::string_view value = piece.substr(equals + 1, piece.find('=', equals + 1) - equals - 1);
        if (name == kVerifierName) {
            token.pin_ = value;
            continue;
        }
        if (name != kTokenName && name != kSecretName) continue;
        // A value that does not decode leaves the field as it was; when a name repeats, the last
        // value that decodes stays.
        if (auto decoded = Oa1URLEncoding::URLDecodedString(value)) {
            (name == kTokenName ? token.key_ : token.secret_) = std::move(*decoded);
        }
    }
    return token;
}

std::optional<Oa1Token> Oa1Token::fromKeychain(const std::string& providerName, const std::string& prefix) {
    const auto key = KeychainUtils::getPasswordForUsername(itemName(kKeyItemFormat, providerName, prefix),
                                                           MicroblogSettings::kKeychainService);
    const auto secret = KeychainUtils::getPasswordForUsername(itemName(kSecretItemFormat, providerName, prefix),
                                                              MicroblogSettings::kKeychainService);
    // A key without its secret, or the reverse, counts as no token.
    if (!key || !secret) return std::nullopt;
    return Oa1Token(*key, *secret);
}

bool Oa1Token::storeInKeychain(const std::string& providerName, const std::string& prefix) const {
    // Both items are written before the results are combined, so false can still mean that one of
    // them was stored.
    const bool keyStored = KeychainUtils::storeUsername(itemName(kKeyItemFormat, providerName, prefix), key_,
                                                        MicroblogSettings::kKeychainService, true);
    const bool secretStored = KeychainUtils::storeUsername(itemName(kSecretItemFormat, providerName, prefix),
                                                           secret_, MicroblogSettings::kKeychainService, true);
    return keyStored && secretStored;
}

}  // namespace velora::app
