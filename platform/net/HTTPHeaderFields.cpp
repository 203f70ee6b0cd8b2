/*
 * Looks up header fields in a dictionary without regard to case, and reads a "Content-Length"
 * value strictly.
 */
#include "platform/net/HTTPHeaderFields.h"

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Returns the spelling used in the dictionary, which value() needs for its exact lookup. It
// compares entry by entry, so the cost grows with the number of fields.
std::optional<std::string> HTTPHeaderFields::storedName(const Dict& fields, std::string_view name) {
    std::string wanted = Text::lowercase(name);
    for (const auto& [stored, value] : fields) {
        if (Text::lowercase(stored) == wanted) return stored;
    }
    return std::nullopt;
}

std::optional<std::string> HTTPHeaderFields::value(const Dict& fields, std::string_view name) {
    auto stored = storedName(fields, name);
    if (!stored) return std::nullopt;
    return fields.get(*stored).stringValue();
}

std::optional<std::string> HTTPHeaderFields::value(const DictRef& fields, std::string_view name) {
    // A null dictionary reads the same as a missing field.
    return fields ? value(*fields, name) : std::nullopt;
}

// Repeated fields may arrive joined by commas. "42, 42" gives 42, while "42, 43" gives nothing,
// since the end of the body would be ambiguous.
std::optional<std::uint64_t> HTTPHeaderFields::contentLength(std::string_view value) {
    std::optional<std::uint64_t> length;
    while (true) {
        const auto comma = value.find(',');
        std::string_view item = value.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        auto number = DecimalNumber::parse<std::uint64_t>(item);
        if (!number || (length && *length != *number)) return std::nullopt;
        length = number;
        if (comma == std::string_view::npos) return length;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace velora::platform::net
