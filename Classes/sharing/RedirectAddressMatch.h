#pragma once

#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// Whether an address that a sign-in page opens is the registered redirect
// address, so that a code or token may be taken from it. Both are parsed as
// URLs: scheme and host compare without case, the port with its scheme's
// default (80, 443), the path byte for byte; query and fragment do not
// count. An address with user information never matches, and one that is no
// URL matches nothing. Stateless; thread-safe.
class RedirectAddressMatch {
public:
    enum class Result {
        Different,
        Same,
        // The same place, but reached with user information: refused.
        SameWithUserInfo,
    };

    static Result compare(std::string_view address, std::string_view redirect);
};

}  // namespace velora::app
