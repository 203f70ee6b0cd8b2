/*
 * Turns a vCard text into a list of properties once, in the constructor; the other methods only
 * query that list. Physical lines are first joined into logical ones, then each logical line is
 * cut at its first colon into name, parameters and decoded value. The list keeps values escaped:
 * the name and item queries unescape them while splitting, and the canonical text leaves the
 * escapes in. Names and parameters are compared exactly, so case counts.
 */
#include "testserver/ContactVCardFields.h"

#include <algorithm>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::string_view kQuotedPrintable = "ENCODING=QUOTED-PRINTABLE";
constexpr std::string_view kCharset = "CHARSET=UTF-8";
constexpr std::string_view kGroups = "X-GID";

// A text that ends in "\n" gives one more, empty line. It adds no property, since it has no colon.
std::vector<std::string> physicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Looks only before the first colon, so the same words inside a value do not count.
bool quotedPrintable(std::string_view line) {
    std::string_view head = line.substr(0, line.find(':'));
    return head.find(kQuotedPrintable) != std::string_view::npos;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decodeQuotedPrintable(std::string_view encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // An "=" without two hex digits after it is copied as it stands instead of failing. "=41"
        // gives 4 * 16 + 1 = 65, the byte "A".
        if (encoded[i] == '=' && i + 2 < encoded.size() && hex(encoded[i + 1]) >= 0 && hex(encoded[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(encoded[i + 1]) * 16 + hex(encoded[i + 2]));
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

// Splits at `separator` where no backslash escapes it ("\\" is a backslash,
// "\;" a semicolon), unescaping the pieces.
std::vector<std::string> splitUnescaped(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The separator is tried before the escape, because the item separator "\/" itself begins
        // with a backslash. In "a\\/b" the escaped backslash is consumed as a pair first, so the
        // "/" left over does not split.
        if (text.substr(i, separator.size()) == separator) {
            pieces.emplace_back();
            i += separator.size() - 1;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            // Other escapes keep their backslash: "\n" stays two characters.
            if (text[i + 1] != '\\' && text[i + 1] != ';') pieces.back() += '\\';
            pieces.back() += text[++i];
        } else {
            pieces.back() += text[i];
        }
    }
    return pieces;
}

// Works on a still escaped value, so a semicolon right after a backslash ends the trimming.
// "Doe;Ann;;" becomes "Doe;Ann".
std::string withoutTrailingSeparators(std::string value) {
    while (!value.empty() && value.back() == ';' && (value.size() < 2 || value[value.size() - 2] != '\\'))
        value.pop_back();
    return value;
}

}  // namespace

ContactVCardFields::ContactVCardFields(std::string_view vcard) {
    std::vector<std::string> logical;
    for (std::string& line : physicalLines(vcard)) {
        // A soft break loses its "=" before the next line is joined: "=41=" and "=42" become
        // "=41=42". The quoted-printable test spares the final "=" of other values, such as base64
        // padding. This branch must precede the one for folds, or a next line starting with a
        // blank would leave the "=" inside the value.
        if (!logical.empty() && !logical.back().empty() && logical.back().back() == '=' &&
            quotedPrintable(logical.back())) {
            logical.back().pop_back();
            logical.back() += line;
        } else if (!logical.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            logical.back() += line;
        } else {
            logical.push_back(std::move(line));
        }
    }
    for (const std::string& line : logical) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        Property property;
        bool encoded = false;
        std::string_view head = std::string_view(line).substr(0, colon);
        std::size_t semicolon = head.find(';');
        property.name = std::string(head.substr(0, semicolon));
        while (semicolon != std::string_view::npos) {
            std::size_t next = head.find(';', semicolon + 1);
            std::string_view parameter = head.substr(semicolon + 1, next == std::string_view::npos ? next : next - semicolon - 1);
            if (parameter == kQuotedPrintable) {
                encoded = true;
            } else if (parameter != kCharset) {
                property.parameters.emplace(parameter);
            }
            semicolon = next;
        }
        if (property.name == "BEGIN" || property.name == "END" || property.name == "VERSION") continue;
        std::string_view value = std::string_view(line).substr(colon + 1);
        property.value = encoded ? decodeQuotedPrintable(value) : std::string(value);
        properties_.push_back(std::move(property));
    }
}

// The first N property decides. Without one there are no components, whereas an empty N value
// gives a single empty one.
std::vector<std::string> ContactVCardFields::nameComponents() const {
    for (const Property& property : properties_)
        if (property.name == "N") return splitUnescaped(property.value, ";");
    return {};
}

std::string ContactVCardFields::familyName() const {
    auto components = nameComponents();
    // ";Doe;;Ann" splits into "", "Doe", "" and "Ann", so the family name is at index 1 and the
    // given name at index 3.
    return components.size() > 1 ? components[1] : std::string();
}

std::string ContactVCardFields::givenName() const {
    auto components = nameComponents();
    if (components.size() > 3) return components[3];
    // A name without separators is the given name.
    return components.size() == 1 ? components[0] : std::string();
}

std::vector<std::string> ContactVCardFields::items(std::string_view name,
                                                   const std::set<std::string>& parameters) const {
    std::vector<std::string> found;
    for (const Property& property : properties_) {
        // The whole parameter set must match: asking for {"CELL"} does not find a property that
        // also has "WORK".
        if (property.name != name || property.parameters != parameters) continue;
        for (std::string& item : splitUnescaped(property.value, "\\/")) found.push_back(std::move(item));
    }
    return found;
}

std::string ContactVCardFields::canonical(bool withGroups) const {
    std::vector<std::string> lines;
    for (const Property& property : properties_) {
        if (!withGroups && property.name == kGroups) continue;
        std::string value = property.value;
        if (property.name == "N" || property.name == "ORG" || property.name == "ADR") {
            value = withoutTrailingSeparators(std::move(value));
            // A value of separators alone says nothing, so such a vCard compares equal to one
            // without the property.
            if (value.empty()) continue;
        }
        std::string line = property.name;
        for (const std::string& parameter : property.parameters) line += ";" + parameter;
        lines.push_back(line + ":" + value + "\n");
    }
    // Sorting whole lines removes the influence of property order; duplicates stay and count.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

}  // namespace velora::testserver
