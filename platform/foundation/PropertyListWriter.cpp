/*
 * Turns a value tree into property-list XML by appending to the caller's string. Control goes
 * through value(), which checks the depth, writes scalars itself and hands arrays and dictionaries
 * to array() and dict(); these call value() again one level down. Failure is a state, not an
 * exception: refuse() records the first problem, the container loops stop at their next failed()
 * check, and the half-written text stays in the string. A caller who writes in parts must pass the
 * right levels and close every non-empty container it begins.
 */
#include "platform/foundation/PropertyListWriter.h"

#include <libxml/xmlstring.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform {

namespace {

// libxml2 indents no deeper than this many levels.
constexpr int kDeepestIndent = 30;

std::string base64(const Bytes& data) {
    // Every started group of three bytes takes four characters: 4 bytes give 4 * ((4 + 2) / 3) =
    // 8. EVP_EncodeBlock also writes a closing zero byte, which lands on the string's own
    // terminator and is not counted in the returned length.
    std::string encoded(4 * ((data.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), data.data(),
                                 static_cast<int>(data.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

std::string dateText(Date date) {
    // Rounding down keeps the fraction positive before 1970 too: -0.25 becomes second -1 and
    // 750000 microseconds, written as 1969-12-31T23:59:59.75Z.
    double whole = std::floor(date.secondsSince1970);
    long long micros = std::llround((date.secondsSince1970 - whole) * 1e6);
    // A fraction such as 0.9999997 rounds up to a full million, which six digits cannot show, so
    // it carries into the seconds.
    if (micros == 1000000) {
        whole += 1;
        micros = 0;
    }
    std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
    std::string result(buffer, length);
    if (micros) {
        std::string fraction = format(".%06lld", micros);
        // Cuts .750000 to .75. The search stops at a nonzero digit at the latest, since micros is
        // not 0 here.
        result += fraction.substr(0, fraction.find_last_not_of('0') + 1);
    }
    return result + "Z";
}

// to_chars ignores the locale and gives a double the shortest digits that read back as the same
// value, so 0.1 stays 0.1.
template <class Number>
std::string numberText(Number number) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

// XML 1.0 carries neither bad UTF-8 nor most control characters, and the
// parser would refuse the file; better not to write it.
bool isXmlText(const std::string& s) {
    // The zero byte is looked for first because xmlCheckUTF8 stops at it and would pass whatever
    // follows.
    if (s.find('\0') != std::string::npos || !xmlCheckUTF8(reinterpret_cast<const xmlChar*>(s.c_str()))) return false;
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // U+FFFE and U+FFFF are well-formed UTF-8, but XML 1.0 excludes them.
    return s.find("\xEF\xBF\xBE") == std::string::npos && s.find("\xEF\xBF\xBF") == std::string::npos;
}

}  // namespace

void PropertyListWriter::beginDocument() {
    out_.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
}

void PropertyListWriter::endDocument() { out_.append("</plist>\n"); }

// failed() tests whether the reason is empty, so `why` must have some text to count as a failure.
void PropertyListWriter::refuse(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
}

// Level 3 gives 6 spaces; level 30 and everything deeper give 60.
void PropertyListWriter::indent(int level) {
    out_.append(static_cast<std::size_t>(2 * std::min(level, kDeepestIndent)), ' ');
}

// Level 250 passes and 251 is refused. value() asks before it descends, which also bounds the
// recursion.
bool PropertyListWriter::checkLevel(int level) {
    if (level <= PropertyList::kMaximumDepth) return true;
    refuse("the tree is nested too deeply");
    return false;
}

void PropertyListWriter::escaped(std::string_view content) {
    for (char c : content) {
        switch (c) {
            case '<': out_.append("&lt;"); break;
            case '>': out_.append("&gt;"); break;
            case '&': out_.append("&amp;"); break;
            // A parser turns a bare carriage return into a line feed; only the character reference
            // brings it back intact.
            case '\r': out_.append("&#13;"); break;
            default: out_.push_back(c);
        }
    }
}

void PropertyListWriter::element(const char* name, std::string_view content, int level) {
    indent(level);
    out_.append("<").append(name).append(">");
    escaped(content);
    out_.append("</").append(name).append(">\n");
}

void PropertyListWriter::emptyElement(const char* name, int level) {
    indent(level);
    out_.append("<").append(name).append("/>\n");
}

// The element is appended even after a refusal, so callers must look at failed() and not at the
// text.
void PropertyListWriter::text(const std::string& content, int level) {
    if (!isXmlText(content)) refuse(format("the text \"%@\" cannot be stored in XML", content));
    element("string", content, level);
}

void PropertyListWriter::key(const std::string& key, int level) {
    if (!isXmlText(key)) refuse(format("the text \"%@\" cannot be stored in XML", key));
    element("key", key, level);
}

// An empty container is complete after this call; close() must not follow it.
void PropertyListWriter::open(const char* name, int level, bool empty) {
    if (empty) return emptyElement(name, level);
    indent(level);
    out_.append("<").append(name).append(">\n");
}

void PropertyListWriter::close(const char* name, int level) {
    indent(level);
    out_.append("</").append(name).append(">\n");
}

void PropertyListWriter::beginDict(int level, bool empty) { open("dict", level, empty); }
void PropertyListWriter::endDict(int level) { close("dict", level); }
void PropertyListWriter::beginArray(int level, bool empty) { open("array", level, empty); }
void PropertyListWriter::endArray(int level) { close("array", level); }

void PropertyListWriter::value(const Value& value, int level) {
    if (!checkLevel(level)) return;
    switch (value.type()) {
        case Value::Type::Bool: return emptyElement(value.boolValue() ? "true" : "false", level);
        case Value::Type::Int: return element("integer", numberText(value.longLongValue()), level);
        // Kept apart from Int so that values above 9223372036854775807 do not come out negative.
        case Value::Type::UInt: return element("integer", numberText(value.unsignedLongLongValue()), level);
        case Value::Type::Double: return element("real", numberText(value.doubleValue()), level);
        // Read back as a double, as the platform's decimal numbers are.
        case Value::Type::Decimal: return element("real", value.stringValue(), level);
        case Value::Type::String: return text(value.string(), level);
        case Value::Type::Data: return element("data", base64(value.data()), level);
        case Value::Type::Date: return element("date", dateText(value.date()), level);
        case Value::Type::Array: return array(*value.array(), level);
        case Value::Type::Dict: return dict(*value.dict(), level);
        case Value::Type::Nil:
        case Value::Type::Null:
        case Value::Type::Object: break;
    }
    refuse(format("%@ is not a property-list value", value));
}

void PropertyListWriter::array(const Array& array, int level) {
    beginArray(level, array.empty());
    if (array.empty()) return;
    for (const Value& item : array) {
        value(item, level + 1);
        if (failed()) return;
    }
    endArray(level);
}

void PropertyListWriter::dict(const Dict& dict, int level) {
    beginDict(level, dict.empty());
    if (dict.empty()) return;
    for (const auto& [name, item] : dict) {
        key(name, level + 1);
        value(item, level + 1);
        // One check serves the pair: after a refused key the value is still tried, but the key's
        // problem stays the recorded one.
        if (failed()) return;
    }
    endDict(level);
}

}  // namespace velora::platform
