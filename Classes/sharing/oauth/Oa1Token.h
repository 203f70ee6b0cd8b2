#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// An OAuth 1.0 token: its key and secret, and the verifier (`pin`) of an
// authorized request token. No token is the empty token (empty key and
// secret, no pin), never a missing one. Kept tokens live in the keychain, as
// items of MicroblogSettings::kKeychainService named "OAUTH_<prefix>_<provider>_KEY"
// and "..._SECRET". A plain value.
class Oa1Token {
public:
    static constexpr const char* kTokenName = "oauth_token";
    static constexpr const char* kSecretName = "oauth_token_secret";
    static constexpr const char* kVerifierName = "oauth_verifier";

    Oa1Token() = default;
    Oa1Token(std::string key, std::string secret) : key_(std::move(key)), secret_(std::move(secret)) {}

    // A token reply ("oauth_token=...&oauth_token_secret=..."): the token and
    // its secret percent-decoded as UTF-8, the verifier as written; other
    // names are ignored. A piece without "=", or one whose value does not
    // decode, sets nothing; a value ends at its next "=".
    static Oa1Token fromHTTPResponseBody(std::string_view body);
    // Nullopt when either item is missing.
    static std::optional<Oa1Token> fromKeychain(const std::string& providerName, const std::string& prefix);
    // True when both items were stored.
    bool storeInKeychain(const std::string& providerName, const std::string& prefix) const;

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& secret() const { return secret_; }
    void setSecret(std::string secret) { secret_ = std::move(secret); }
    // Empty when there is none.
    const std::string& pin() const { return pin_; }
    void setPin(std::string pin) { pin_ = std::move(pin); }

private:
    std::string pin_;
    std::string key_;
    std::string secret_;
};

}  // namespace velora::app
