#pragma once

#include <string_view>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Whether an address that a sign-in page or the browser opens is the
// registered redirect or callback address, so that a code or token may be
// taken from it. Addresses are parsed as URLs: scheme and host compare
// without case, the port with its scheme's default (80, 443), the path byte
// for byte; query and fragment do not count. An address with user
// information never matches, and one that is no URL matches nothing.
// Stateless; thread-safe.
class RedirectAddressMatch {
public:
    enum class Result {
        Different,
        Same,
        // The same place, but reached with user information: refused.
        SameWithUserInfo,
    };

    static Result compare(std::string_view address, std::string_view redirect);
    // Scheme, host and port as above.
    static bool sameOrigin(const Url& address, const Url& reference);
    // The same origin and the same path.
    static bool samePlace(const Url& address, const Url& reference);
    // "user@" or ":@" in the authority, also when the parts are empty.
    static bool hasUserInformation(std::string_view address);
};

}  // namespace velora::app
