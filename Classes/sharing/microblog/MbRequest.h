#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/sharing/oauth/Oa1MutableURLRequest.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

class MbRequest;
using MbRequestRef = std::shared_ptr<MbRequest>;

// The share kit's signed requests to one of its four services ("sina",
// "tx", "douban", "twitter"), under that service's consumer and the token
// the kit holds for it. A plain value; the main thread uses it.
class MbRequest : public Oa1MutableURLRequest {
public:
    static constexpr const char* kSina = "sina";
    static constexpr const char* kTencent = "tx";
    static constexpr const char* kDouban = "douban";
    static constexpr const char* kTwitter = "twitter";

    MbRequest(Url url, Oa1Consumer consumer, std::optional<Oa1Token> token);

    // Signed with prepare() (an Authorization header). The token comes from
    // the request-token reply of the sign-in under way when `accessToken`,
    // else from the service's access-token reply unless `requestToken`.
    // The dictionary's entries become extra header parameters of a POST and
    // the query of any other method, appended as they stand. Nullptr when
    // the address does not parse.
    static MbRequestRef requestWithURL(const std::string& url, const Dict* dic, const std::string& method,
                                       const std::string& servers, bool requestToken, bool accessToken);
    // The service's consumer; no key and secret for an unknown name.
    static Oa1Consumer consumerForService(const std::string& serviceName);
    // The token parsed from the kept text under that key; none without one.
    static std::optional<Oa1Token> storedToken(const std::string& key);
};

}  // namespace velora::app
