#pragma once

#include <cstdint>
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

    // The length a "Content-Length" value announces: decimal digits only,
    // within 64 bits; a list (the field repeated) only of that one number.
    // nullopt for anything else ("5x", "-1", "+5", "0x10", "5, 7").
    static std::optional<std::uint64_t> contentLength(std::string_view value);
};

}  // namespace velora::platform::net
