#pragma once

#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The account's authorization with the Tencent microblog: access token, open
// id, open key, expiry (seconds since 1970), refresh token and name, kept as
// six keychain items of one service. Main thread only.
class TMBAuthorization {
public:
    static constexpr const char* kAccessTokenItem = "WeiBoAccessToken";
    static constexpr const char* kOpenIdItem = "WeiBoOpenId";
    static constexpr const char* kOpenKeyItem = "WeiBoOpenKey";
    static constexpr const char* kExpireTimeItem = "WeiBoExpireTime";
    static constexpr const char* kRefreshTokenItem = "WeiBoRefreshToken";
    static constexpr const char* kNameItem = "WeiBoName";

    // The "name=value" pairs of a sign-in or refresh result, each value cut
    // at its own first "=", pieces without "=" skipped.
    static DictRef pairsOf(const std::string& result);

    // The error a refused refresh result carries, with its domain and code;
    // nothing for a grant.
    static ErrorRef refusalIn(const std::string& result);

    // Items missing from the keychain read as empty.
    void read(const std::string& service);
    // Stores every item; an empty value is not stored, and answers false.
    bool save(const std::string& service) const;
    // Forgets the access token and the expiry and deletes every item; false
    // when any deletion failed.
    bool erase(const std::string& service);
    // Takes a sign-in or refresh result received at `now`; a refusal
    // ("errorCode") changes nothing, and an open id or key it lacks stays.
    void take(const std::string& result, double now);

    bool isSignedIn() const { return !name_.empty() && !accessToken_.empty() && !refreshToken_.empty(); }
    bool hasExpired(double now) const { return now > expireTime_; }

    const std::string& accessToken() const { return accessToken_; }
    void setAccessToken(std::string value) { accessToken_ = std::move(value); }
    const std::string& name() const { return name_; }
    void setName(std::string value) { name_ = std::move(value); }
    const std::string& openId() const { return openId_; }
    void setOpenId(std::string value) { openId_ = std::move(value); }
    const std::string& openKey() const { return openKey_; }
    void setOpenKey(std::string value) { openKey_ = std::move(value); }
    const std::string& refreshToken() const { return refreshToken_; }
    void setRefreshToken(std::string value) { refreshToken_ = std::move(value); }
    double expireTime() const { return expireTime_; }
    void setExpireTime(double value) { expireTime_ = value; }

private:
    std::string accessToken_;
    std::string name_;
    std::string openId_;
    std::string openKey_;
    std::string refreshToken_;
    double expireTime_ = 0;
};

}  // namespace velora::app
