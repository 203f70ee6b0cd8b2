/*
 * Fills the held sign-in from a token reply, or clears it on request.
 */
#include "Classes/sharing/sina/SinaAuthorization.h"

#include <cstdint>

#include "Classes/sharing/sina/SinaMicroblogRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool SinaAuthorization::take(const Value& result, double now) {
    const auto token = SinaMicroblogRequest::textOf(result["access_token"]);
    const auto uid = SinaMicroblogRequest::textOf(result["uid"]);
    // Checked before any member is written, so a refused reply leaves the earlier sign-in whole.
    if (!token || !uid) return false;
    const Value remindIn = result["remind_in"];
    if (SinaMicroblogRequest::textOf(remindIn)) {
        const std::int64_t seconds = remindIn.longLongValue();
        // Received at 1000, a "remind_in" of 3600 expires at 4600.
        expirationDate_ = seconds == 0 ? kDistantFuture : Date{now + static_cast<double>(seconds)};
    }
    accessToken_ = token;
    userID_ = uid;
    // Unlike the expiry, a refresh token missing from the reply replaces the one held.
    refreshToken_ = SinaMicroblogRequest::textOf(result["refresh_token"]);
    return true;
}

void SinaAuthorization::clear() {
    accessToken_.reset();
    userID_.reset();
    expirationDate_.reset();
}

}  // namespace velora::app
