/*
 * Moves the authorization between a result string, the fields in memory and the keychain. take
 * parses a result through pairsOf into the fields but stores nothing, so save has to follow for
 * them to last; read loads them back and erase removes the items. refusalIn uses the same parser
 * to turn a refused result into an error.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorization.h"

#include <algorithm>
#include <string_view>

#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kExpireTimeFormat = "%lf";
constexpr const char* kRefusalMarker = "errorCode=";

KeychainUtils::Argument presentItem(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

std::string pairValueText(const Value& value) { return value.isString() ? value.string() : std::string(); }

}  // namespace

DictRef TMBAuthorization::pairsOf(const std::string& result) {
    auto pairs = Dict::make();
    std::size_t start = 0;
    while (start <= result.size()) {
        // find gives npos for the last piece; without the clamp, end + 1 would wrap to 0 and the
        // loop would start over.
        const std::size_t end = std::min(result.find('&', start), result.size());
        const std::string_view piece = std::string_view(result).substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos) {
            // For "a=1&b=2=3&c", a gets "1", b gets "2" and c is skipped. Nothing is
            // percent-decoded.
            const std::string_view value = piece.substr(equals + 1);
            pairs->set(std::string(piece.substr(0, equals)), std::string(value.substr(0, value.find('='))));
        }
        start = end + 1;
    }
    return pairs;
}

ErrorRef TMBAuthorization::refusalIn(const std::string& result) {
    if (result.find(kRefusalMarker) == std::string::npos) return nullptr;
    const DictRef refusal = pairsOf(result);
    return std::make_shared<Error>(pairValueText(refusal->get("domain")), refusal->get("errorCode").intValue());
}

void TMBAuthorization::read(const std::string& service) {
    auto item = [&service](const char* user) {
        return KeychainUtils::getPasswordForUsername(user, service).value_or(std::string());
    };
    openId_ = item(kOpenIdItem);
    openKey_ = item(kOpenKeyItem);
    accessToken_ = item(kAccessTokenItem);
    expireTime_ = Value(item(kExpireTimeItem)).doubleValue();
    refreshToken_ = item(kRefreshTokenItem);
    name_ = item(kNameItem);
}

bool TMBAuthorization::save(const std::string& service) const {
    bool saved = true;
    auto store = [&](const char* user, const std::string& value) {
        // The call stands before &&, so an earlier failure doesn't keep the remaining items from
        // being stored.
        saved = KeychainUtils::storeUsername(user, presentItem(value), service, true) && saved;
    };
    store(kAccessTokenItem, accessToken_);
    store(kOpenIdItem, openId_);
    store(kOpenKeyItem, openKey_);
    // The expiry is kept as text with six decimals, 8200 becoming "8200.000000", and read parses
    // it back.
    store(kExpireTimeItem, format(kExpireTimeFormat, expireTime_));
    store(kRefreshTokenItem, refreshToken_);
    store(kNameItem, name_);
    return saved;
}

bool TMBAuthorization::erase(const std::string& service) {
    // The other fields keep their values in memory; an empty access token is enough to make
    // isSignedIn false.
    accessToken_.clear();
    expireTime_ = 0;
    bool deleted = true;
    for (const char* user :
         {kAccessTokenItem, kExpireTimeItem, kRefreshTokenItem, kNameItem, kOpenIdItem, kOpenKeyItem}) {
        deleted = KeychainUtils::deleteItemForUsername(user, service) && deleted;
    }
    return deleted;
}

void TMBAuthorization::take(const std::string& result, double now) {
    const DictRef pairs = pairsOf(result);
    if (pairs->contains("errorCode")) return;
    // The access token, name and refresh token are replaced even when the result lacks them, and
    // an empty one makes isSignedIn false.
    accessToken_ = pairValueText(pairs->get("access_token"));
    // The result gives a lifetime, which is stored as a point in time: 7200 received at 1000
    // expires at 8200.
    expireTime_ = now + pairs->get("expires_in").intValue();
    name_ = pairValueText(pairs->get("name"));
    refreshToken_ = pairValueText(pairs->get("refresh_token"));
    if (pairs->contains("openid")) openId_ = pairValueText(pairs->get("openid"));
    if (pairs->contains("openkey")) openKey_ = pairValueText(pairs->get("openkey"));
}

}  // namespace velora::app
