#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// How the share kit recognises the browser's return: the address must be
// the configured callback exactly, and its query must name each value it
// takes once. Stateless; thread-safe.
class MbCallbackAddress {
public:
    // Both parse, neither carries user information, the schemes and hosts are
    // equal without case, the ports are equal once a missing one is taken as
    // its scheme's default, and the paths are equal byte for byte.
    static bool matches(std::string_view address, std::string_view expected);
    // The percent-decoded value of the query's one parameter of that name;
    // nullopt when it is absent, named twice, without "=", or does not
    // decode to UTF-8.
    static std::optional<std::string> queryValue(const Url& url, std::string_view name);
};

}  // namespace velora::app
