#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Dict.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Look-ups in header fields kept in a Dict, whose names compare without case.
class HTTPHeaderFields {
public:
    // The spelling under which `name` is kept, nullopt when it is not.
    static std::optional<std::string> storedName(const Dict& fields, std::string_view name);
    static std::optional<std::string> value(const Dict& fields, std::string_view name);
    // nullopt also when there are no fields at all.
    static std::optional<std::string> value(const DictRef& fields, std::string_view name);
};

}  // namespace velora::platform::net
