#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the Tencent sign-in screen does with a navigation of its web page.
// The grant is taken only from an address whose scheme, host, port and path
// are those of the redirect URI, from its fragment (the text after the first
// "#"), when that holds "access_token="; such an address is never loaded,
// nor is one that carries "access_token=" anywhere else. Pages on the
// Tencent host (its scheme, host and port, at or below its path) and other
// pages at the redirect URI load; everything else is refused. Schemes and
// hosts compare without case, ports with their scheme's default, paths byte
// for byte; an address with user information matches nothing. Stateless.
class TMBSignInNavigation {
public:
    enum class Action { Load, Refuse, TakeGrant };
    struct Decision {
        Action action = Action::Refuse;
        // The fragment, for TakeGrant.
        std::string grant;
    };

    static Decision decide(std::string_view address, const std::string& redirectURI, const std::string& tencentHost);

private:
    static bool underHost(const Url& address, const Url& host);
};

}  // namespace velora::app
