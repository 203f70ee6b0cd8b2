#pragma once

#include <cstdint>

#include "Classes/sharing/oauth/Oa1ServiceTicket.h"
#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

// How the share screens read the outcome of a post.
class MicroblogPostOutcome {
public:
    // Sina: a post repeated within 30 seconds.
    static constexpr std::int64_t kSinaRepeatedCode = 20019;

    // The "error_code" of the reply the Sina client keeps under "error" in
    // the failure's user information; 0 without one.
    static std::int64_t sinaErrorCode(const ErrorRef& error);
    // A Tencent post through the share kit took only when the exchange
    // succeeded and the reply is JSON whose "ret" is 0.
    static bool tencentPostTook(const Oa1ServiceTicket& ticket, const Bytes& reply);
};

}  // namespace velora::app
