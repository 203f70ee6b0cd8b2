#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The OAuth 2.0 grants of a loopback microblog service: access tokens with
// their expiry (seconds since 1970), refresh tokens, and authorization codes
// bound to the client and redirect URI they were issued for, each redeemed
// once. Tokens and codes are random hexadecimal texts. Thread-safe.
class OAuth2Tokens {
public:
    enum class Check { Valid, Expired, Unknown };

    std::string issueAccessToken(std::int64_t expiresAt);
    Check check(const std::string& accessToken, std::int64_t now) const;
    // Every access token expires at `now`.
    void expireAll(std::int64_t now);

    std::string issueRefreshToken();
    bool knowsRefreshToken(const std::string& refreshToken) const;

    std::string issueCode(const std::string& clientId, const std::string& redirectUri);
    // True once for a code issued to that client and redirect URI.
    bool redeemCode(const std::string& code, const std::string& clientId, const std::string& redirectUri);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> accessTokens_;
    std::set<std::string> refreshTokens_;
    std::map<std::string, std::pair<std::string, std::string>> codes_;

    static std::string newToken();
};

}  // namespace velora::testserver
