#include "platform/net/HTTPHeaderFields.h"

#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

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
    return fields ? value(*fields, name) : std::nullopt;
}

}  // namespace velora::platform::net
