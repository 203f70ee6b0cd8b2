#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// The value layout of the contact vCards: a list value holds items separated
// by "\/", an N, ORG or ADR item holds components separated by ";", and a
// backslash escapes the character after it ("\\" is a backslash, "\;" a
// semicolon, so neither separates). Writer and reader both go through here,
// so every text comes back as it went. Stateless; thread-safe.
class VCardValueScanner {
public:
    static constexpr std::string_view kListSeparator = "\\/";

    // A list item or a whole value: "\" as "\\".
    static std::string escapeItem(std::string_view text);
    // A component: "\" as "\\" and ";" as "\;".
    static std::string escapeComponent(std::string_view text);
    // Escaped items joined with "\/".
    static std::string joinList(const std::vector<std::string>& escapedItems);

    // The items, still escaped; an empty value is one empty item.
    static std::vector<std::string> splitList(std::string_view value);
    // The components, unescaped, in their places; empty components at the
    // end are dropped, so a value of separators only has none.
    static std::vector<std::string> splitComponents(std::string_view item);
    // "\\" as "\", "\;" as ";"; other backslashes stay.
    static std::string unescape(std::string_view text);
    // Every ";" as "\;" (or as `replacement`); none for none.
    static std::optional<std::string> insertFilter(const std::optional<std::string>& text);
    static std::optional<std::string> insertFilter(const std::optional<std::string>& text,
                                                   std::string_view replacement);
};

}  // namespace velora::app
