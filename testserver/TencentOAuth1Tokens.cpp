/*
 * Keeps each sign-in's progress from request token to access token in maps guarded by one mutex. A
 * request token starts Pending and moves once to Approved or Denied; an Approved one moves to
 * Exchanged when its verifier is presented. Spent request tokens stay in the map, so their state
 * is what refuses a second use.
 */
#include "testserver/TencentOAuth1Tokens.h"

#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {
constexpr std::size_t kSecretBytes = 16;
// I, O, 0 and 1 are left out, as they are easily confused. The 32 characters divide 256 evenly, so
// the modulo in newVerifier() favours none: byte 33 gives index 1, 'B'.
constexpr std::string_view kVerifierAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
}  // namespace

TencentOAuth1Tokens::Token TencentOAuth1Tokens::issueRequestToken(std::string callback) {
    Token token{newSecret(), newSecret()};
    std::lock_guard lock(mutex_);
    requestTokens_[token.key] = RequestToken{token.secret, std::move(callback), {}, State::Pending};
    return token;
}

std::optional<TencentOAuth1Tokens::RequestToken> TencentOAuth1Tokens::requestToken(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = requestTokens_.find(key);
    if (found == requestTokens_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> TencentOAuth1Tokens::approve(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = requestTokens_.find(key);
    // A second approval gets nullopt here, so the verifier already handed out is not replaced.
    if (found == requestTokens_.end() || found->second.state != State::Pending) return std::nullopt;
    found->second.state = State::Approved;
    found->second.verifier = newVerifier();
    return found->second.verifier;
}

bool TencentOAuth1Tokens::deny(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto found = requestTokens_.find(key);
    if (found == requestTokens_.end() || found->second.state != State::Pending) return false;
    found->second.state = State::Denied;
    return true;
}

std::optional<TencentOAuth1Tokens::Token> TencentOAuth1Tokens::exchange(const std::string& key,
                                                                        const std::string& verifier) {
    std::lock_guard lock(mutex_);
    auto found = requestTokens_.find(key);
    // A wrong verifier leaves the state Approved, so a later call with the right one still
    // succeeds.
    if (found == requestTokens_.end() || found->second.state != State::Approved ||
        found->second.verifier != verifier) {
        return std::nullopt;
    }
    found->second.state = State::Exchanged;
    Token access{newSecret(), newSecret()};
    accessTokens_[access.key] = access.secret;
    return access;
}

std::optional<std::string> TencentOAuth1Tokens::accessTokenSecret(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = accessTokens_.find(key);
    if (found == accessTokens_.end()) return std::nullopt;
    return found->second;
}

bool TencentOAuth1Tokens::useNonce(const std::string& consumer, const std::string& timestamp,
                                   const std::string& nonce) {
    std::lock_guard lock(mutex_);
    // The set inserts nothing when the same three values are present, and second is then false.
    // The same nonce under another timestamp counts as new.
    return nonces_.emplace(consumer, timestamp, nonce).second;
}

std::string TencentOAuth1Tokens::newSecret() {
    // 16 random bytes become 32 hexadecimal digits.
    return Hex::encode(SecureRandom::bytes(kSecretBytes), Hex::Case::Lower);
}

std::string TencentOAuth1Tokens::newVerifier() {
    std::string verifier;
    for (std::uint8_t byte : SecureRandom::bytes(kVerifierLength)) {
        verifier += kVerifierAlphabet[byte % kVerifierAlphabet.size()];
    }
    return verifier;
}

}  // namespace velora::testserver
