/*
 * Escapes, joins, splits and unescapes contact values by scanning left to right and taking a
 * backslash and its following character as one pair. Reading has a fixed order: splitList first,
 * which leaves escapes in place, then splitComponents or unescape on each item. Unescaping earlier
 * would make literal backslashes and semicolons look like separators.
 */
#include "Classes/contacts/vcard/VCardValueScanner.h"

namespace velora::app {

namespace {

constexpr char kEscape = '\\';
constexpr char kComponentSeparator = ';';

// Whether text[i] begins an escape pair (a backslash with a character after it).
bool escapesNext(std::string_view text, std::size_t i) { return text[i] == kEscape && i + 1 < text.size(); }

// The character an escape pair stands for, appended to `out`.
void appendUnescaped(std::string& out, char escaped) {
    // Pairs the writer does not produce keep their backslash, so "\n" stays two characters.
    if (escaped != kEscape && escaped != kComponentSeparator) out += kEscape;
    out += escaped;
}

}  // namespace

std::string VCardValueScanner::escapeItem(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == kEscape) escaped += kEscape;
        escaped += c;
    }
    return escaped;
}

std::string VCardValueScanner::escapeComponent(std::string_view text) {
    // Backslashes are doubled first; the other way round, the backslash put before a semicolon
    // would be doubled too and the semicolon would separate again. The dereference is fine because
    // text that is present always gives a result.
    return *insertFilter(escapeItem(text));
}

std::optional<std::string> VCardValueScanner::insertFilter(const std::optional<std::string>& text) {
    return insertFilter(text, "\\;");
}

std::optional<std::string> VCardValueScanner::insertFilter(const std::optional<std::string>& text,
                                                           std::string_view replacement) {
    if (!text) return std::nullopt;
    std::string filtered;
    filtered.reserve(text->size());
    for (char c : *text) {
        if (c == ';') {
            filtered += replacement;
        } else {
            filtered += c;
        }
    }
    return filtered;
}

std::string VCardValueScanner::joinList(const std::vector<std::string>& escapedItems) {
    std::string joined;
    for (const std::string& item : escapedItems) {
        // Compares addresses, not contents, so empty items keep their separators: "" and "a" join
        // to "\/a".
        if (&item != &escapedItems.front()) joined += kListSeparator;
        joined += item;
    }
    return joined;
}

std::vector<std::string> VCardValueScanner::splitList(std::string_view value) {
    std::vector<std::string> items(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!escapesNext(value, i)) {
            items.back() += value[i];
        } else if (value[i + 1] == kListSeparator[1]) {
            items.emplace_back();
            ++i;
        } else {
            // Copies the pair whole and steps past it. In "a\\/b" the second backslash is thus
            // used up, and the "/" after it is ordinary text.
            items.back() += value.substr(i, 2);
            ++i;
        }
    }
    return items;
}

// "a\;b;c" gives "a;b" and "c"; ";;Road;" gives two empty components and "Road". The result can be
// empty, so check its size before indexing.
std::vector<std::string> VCardValueScanner::splitComponents(std::string_view item) {
    std::vector<std::string> components(1);
    for (std::size_t i = 0; i < item.size(); ++i) {
        if (escapesNext(item, i)) {
            appendUnescaped(components.back(), item[++i]);
        } else if (item[i] == kComponentSeparator) {
            components.emplace_back();
        } else {
            components.back() += item[i];
        }
    }
    while (!components.empty() && components.back().empty()) components.pop_back();
    return components;
}

// Needs the single pass: "\\;" becomes "\;", whereas replacing "\\" and then "\;" in turn would
// leave only ";".
std::string VCardValueScanner::unescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapesNext(text, i)) {
            appendUnescaped(plain, text[++i]);
        } else {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace velora::app
