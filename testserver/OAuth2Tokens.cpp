/*
 * Keeps the tokens and codes a test service has handed out, so that later requests can be checked
 * against them. The issue methods draw a random text and store it; check, knowsRefreshToken and
 * redeemCode look it up again. One mutex guards all three collections. The caller supplies the
 * time, so expiry can be tested without waiting.
 */
#include "testserver/OAuth2Tokens.h"

#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {
// Hex writes two digits per byte, so 16 bytes give a text of 32.
constexpr std::size_t kTokenBytes = 16;
}  // namespace

std::string OAuth2Tokens::issueAccessToken(std::int64_t expiresAt) {
    std::string token = newToken();
    std::lock_guard lock(mutex_);
    accessTokens_[token] = expiresAt;
    return token;
}

OAuth2Tokens::Check OAuth2Tokens::check(const std::string& accessToken, std::int64_t now) const {
    std::lock_guard lock(mutex_);
    auto found = accessTokens_.find(accessToken);
    if (found == accessTokens_.end()) return Check::Unknown;
    // The expiry second itself is already too late: with expiresAt 100, a check at 99 is Valid and
    // one at 100 is Expired.
    return now < found->second ? Check::Valid : Check::Expired;
}

void OAuth2Tokens::expireAll(std::int64_t now) {
    std::lock_guard lock(mutex_);
    // min never prolongs a token: at now 100, an expiry of 200 becomes 100 and one of 50 stays.
    // The entries remain, so check answers Expired and not Unknown.
    for (auto& [token, expiresAt] : accessTokens_) expiresAt = std::min(expiresAt, now);
}

std::string OAuth2Tokens::issueRefreshToken() {
    std::string token = newToken();
    std::lock_guard lock(mutex_);
    refreshTokens_.insert(token);
    return token;
}

bool OAuth2Tokens::knowsRefreshToken(const std::string& refreshToken) const {
    std::lock_guard lock(mutex_);
    return refreshTokens_.contains(refreshToken);
}

std::string OAuth2Tokens::issueCode(const std::string& clientId, const std::string& redirectUri) {
    std::string code = newToken();
    std::lock_guard lock(mutex_);
    codes_[code] = {clientId, redirectUri};
    return code;
}

bool OAuth2Tokens::redeemCode(const std::string& code, const std::string& clientId, const std::string& redirectUri) {
    std::lock_guard lock(mutex_);
    auto found = codes_.find(code);
    // A wrong client or redirect URI leaves the code in place for the right one. Lookup and erase
    // share one lock, so two threads cannot both redeem it.
    if (found == codes_.end() || found->second != std::pair(clientId, redirectUri)) return false;
    codes_.erase(found);
    return true;
}

std::string OAuth2Tokens::newToken() { return Hex::encode(SecureRandom::bytes(kTokenBytes), Hex::Case::Lower); }

}  // namespace velora::testserver
