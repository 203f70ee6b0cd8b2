#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the Sina client holds of a sign-in, in memory only: the access
// token, the user id, the expiry and the refresh token. Main thread only.
class SinaAuthorization {
public:
    // The platform's date for "never": 4001-01-01.
    static constexpr Date kDistantFuture{64092211200.0};

    // Takes a token reply received at `now` and answers true; one without a
    // token or a user id changes nothing and answers false. A "remind_in"
    // of 0 never expires, another is seconds from now, none keeps the expiry.
    bool take(const Value& result, double now);
    // Forgets the token, the user id and the expiry.
    void clear();

    bool isLoggedIn() const { return userID_ && accessToken_ && expirationDate_; }
    bool isExpired(double now) const { return expirationDate_ && now > expirationDate_->secondsSince1970; }
    bool isValid(double now) const { return isLoggedIn() && !isExpired(now); }

    const std::optional<std::string>& userID() const { return userID_; }
    void setUserID(std::optional<std::string> userID) { userID_ = std::move(userID); }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
    const std::optional<Date>& expirationDate() const { return expirationDate_; }
    void setExpirationDate(std::optional<Date> date) { expirationDate_ = date; }
    const std::optional<std::string>& refreshToken() const { return refreshToken_; }
    void setRefreshToken(std::optional<std::string> token) { refreshToken_ = std::move(token); }

private:
    std::optional<std::string> userID_;
    std::optional<std::string> accessToken_;
    std::optional<Date> expirationDate_;
    std::optional<std::string> refreshToken_;
};

}  // namespace velora::app
