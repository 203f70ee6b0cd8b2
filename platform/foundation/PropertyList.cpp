/*
 * Turns XML property lists into Value trees and back. Reading parses the bytes with libxml, then
 * TreeReader walks the nodes recursively and copies their content into values; writing is left to
 * PropertyListWriter. While reading, a nil Value means failure at every level, and the reason
 * travels beside it as text until valueFromData() makes an Error of it. The file functions add
 * only the file access to the functions that work on bytes.
 */
#include "platform/foundation/PropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <openssl/evp.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/foundation/Array.h"
#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyListWriter.h"

namespace velora::platform {

namespace {

constexpr const char* kPlist = "plist";
constexpr const char* kDict = "dict";
constexpr const char* kKey = "key";
constexpr const char* kArray = "array";
constexpr const char* kString = "string";
constexpr const char* kInteger = "integer";
constexpr const char* kReal = "real";
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kDate = "date";
constexpr const char* kData = "data";

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// libxml uses null for absent text, which a string_view must not be built from.
std::string_view text(const xmlChar* chars) { return chars ? reinterpret_cast<const char*>(chars) : ""; }

void initialiseLibxml() {
    // A static local is initialised exactly once even when several threads arrive together, so the
    // parser is set up before any of them uses it.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
}

bool reportFailure(ErrorRef* error, PropertyList::ErrorCode code, const std::string& problem) {
    if (error) *error = Error::make(PropertyList::kErrorDomain, code, problem);
    return false;
}

// Ignores the line breaks and indentation that base64 in a property list usually has. Anything
// else outside the alphabet, or a length that is no multiple of four, gives nothing; empty input
// gives empty data.
std::optional<Bytes> fromBase64(std::string_view encoded) {
    std::string compact;
    for (char c : encoded)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
    if (compact.size() % 4 != 0 || compact.size() > INT_MAX) return std::nullopt;
    Bytes data(compact.size() / 4 * 3);
    int length = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                 static_cast<int>(compact.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts three bytes for every four characters, padding included. "TQ=="
    // therefore reports 3, and taking off 2 leaves the single byte "M".
    std::size_t padding = compact.ends_with("==") ? 2 : compact.ends_with("=") ? 1 : 0;
    data.resize(static_cast<std::size_t>(length) - padding);
    return data;
}

// Reads a UTC time such as "2001-01-01T00:00:00.25Z", which gives 978307200.25 seconds since 1970.
// The fraction is optional, the closing "Z" is not.
std::optional<Date> parseDate(const std::string& text) {
    std::tm parts{};
    int consumed = 0;
    // %n stores how many characters were read but does not count as a conversion, hence six and
    // not seven.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6)
        return std::nullopt;
    // The month is still 1 to 12 here; a second of 60 is let through for leap seconds.
    bool inRange = parts.tm_mon >= 1 && parts.tm_mon <= 12 && parts.tm_mday >= 1 && parts.tm_mday <= 31 &&
                   parts.tm_hour <= 23 && parts.tm_min <= 59 && parts.tm_sec <= 60;
    std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(consumed));
    double fraction = 0;
    if (rest.starts_with('.')) {
        std::size_t digits = rest.find_first_not_of("0123456789", 1);
        // Either the point has no digit after it, or the digits run to the end and no "Z" can
        // follow.
        if (digits == 1 || digits == std::string_view::npos) return std::nullopt;
        std::from_chars(rest.data(), rest.data() + digits, fraction);
        rest.remove_prefix(digits);
    }
    if (!inRange || rest != "Z") return std::nullopt;
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return Date{static_cast<double>(timegm(&parts)) + fraction};
}

// Recursive reader for the elements below <plist>. The values it builds hold copies of the text,
// so they outlive the document.
class TreeReader {
public:
    // The first failure met; empty as long as nothing has been rejected.
    std::string problem;

    Value read(xmlNodePtr node) {
        std::string_view name = text(node->name);
        if (name == kDict) return readDict(node);
        if (name == kArray) return readArray(node);
        if (name == kTrue || name == kFalse) return readBool(node, name == kTrue);
        // Containers and booleans are dealt with above, because textOf() rejects child elements.
        // The remaining types are read from their text alone.
        auto content = textOf(node);
        if (!content) return Value();
        if (name == kString) return Value(*content);
        if (name == kInteger) return readInteger(*content);
        if (name == kReal) return readParsed(DecimalNumber::parse<double>(*content), kReal, *content);
        if (name == kDate) return readParsed(parseDate(*content), kDate, *content);
        if (name == kData) return readParsed(fromBase64(*content), kData, *content);
        // A <key> standing where a value belongs ends up here too.
        return reject(format("unknown element <%@>", std::string(name)));
    }

    // The element children; blank text and comments between them are allowed.
    std::optional<std::vector<xmlNodePtr>> elementsOf(xmlNodePtr node) {
        std::vector<xmlNodePtr> elements;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) elements.push_back(child);
            else if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child)) continue;
            else if (child->type != XML_COMMENT_NODE) {
                reject(format("stray content in <%@>", text(node->name)));
                return std::nullopt;
            }
        }
        return elements;
    }

private:
    // Keeps the first reason, which names the actual trouble, and returns the nil that callers
    // pass upwards.
    Value reject(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return Value();
    }

    // Joins text and CDATA pieces, so "a<![CDATA[b]]>" reads "ab". An empty element gives an empty
    // string, which is a valid <string/>; only a failure gives nothing.
    std::optional<std::string> textOf(xmlNodePtr node) {
        std::string content;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) {
                reject(format("<%@> holds more than text", text(node->name)));
                return std::nullopt;
            }
            content += text(child->content);
        }
        return content;
    }

    // Common ending for types parsed from text: an empty optional becomes a rejection quoting the
    // content.
    template <class Parsed>
    Value readParsed(const std::optional<Parsed>& parsed, const char* name, const std::string& content) {
        if (!parsed) return reject(format("<%s> holds \"%@\"", name, content));
        return Value(*parsed);
    }

    Value readInteger(const std::string& content) {
        // Signed comes first, so negative and ordinary numbers are stored as signed; the unsigned
        // attempt is for those above LLONG_MAX, such as 9223372036854775808.
        if (auto signedNumber = DecimalNumber::parse<long long>(content)) return Value(*signedNumber);
        return readParsed(DecimalNumber::parse<unsigned long long>(content), kInteger, content);
    }

    Value readBool(xmlNodePtr node, bool value) {
        // Even a blank or a comment inside counts as content; <true></true> has no children and
        // passes.
        if (node->children) return reject(format("<%@/> has content", text(node->name)));
        return Value(value);
    }

    Value readArray(xmlNodePtr node) {
        auto elements = elementsOf(node);
        if (!elements) return Value();
        auto array = Array::make();
        for (xmlNodePtr element : *elements) {
            Value item = read(element);
            // One bad item fails the whole array. Its reason is already in `problem`, so none is
            // added here.
            if (item.isNil()) return Value();
            array->push(std::move(item));
        }
        return Value(array);
    }

    Value readDict(xmlNodePtr node) {
        auto elements = elementsOf(node);
        if (!elements) return Value();
        // Keys and values must alternate. An even count also makes the access to i + 1 below
        // valid.
        if (elements->size() % 2 != 0) return reject("a <dict> key without a value");
        auto dict = Dict::make();
        for (std::size_t i = 0; i < elements->size(); i += 2) {
            xmlNodePtr keyNode = (*elements)[i];
            if (text(keyNode->name) != kKey) return reject("a <dict> value without a <key>");
            auto key = textOf(keyNode);
            // The value is not read when its key failed, so the key's own problem is the one
            // reported.
            Value item = key ? read((*elements)[i + 1]) : Value();
            if (item.isNil()) return Value();
            dict->set(std::move(*key), std::move(item));
        }
        return Value(dict);
    }
};

Document parse(const Bytes& data) {
    // xmlReadMemory takes the size as an int. A null document stands for oversized as well as
    // malformed data, and readDocument() reports both alike.
    if (data.size() > INT_MAX) return Document(nullptr, xmlFreeDoc);
    // No network access while parsing, and no messages printed by libxml itself. Entity
    // substitution is not asked for, so a reference to an entity the document declares stays a
    // node of its own, which TreeReader rejects.
    return Document(xmlReadMemory(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), nullptr,
                                  nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                    xmlFreeDoc);
}

// Nil with `problem` set when the data is not a readable property list.
Value readDocument(const Bytes& data, std::string& problem) {
    Document document = parse(data);
    xmlNodePtr root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root || text(root->name) != kPlist) {
        problem = "not an XML property list";
        return Value();
    }
    TreeReader reader;
    auto elements = reader.elementsOf(root);
    Value value;
    if (elements && elements->size() == 1) value = reader.read(elements->front());
    // Filled in after a success too, so it means something only when the value is nil. The fixed
    // text covers a <plist> with no element or with several, where the reader had nothing to
    // reject.
    problem = reader.problem.empty() ? "a property list holds one value" : reader.problem;
    return value;
}

}  // namespace

std::optional<Bytes> PropertyList::dataFromValue(const Value& value, ErrorRef* error) {
    std::string text;
    PropertyListWriter writer(text);
    writer.beginDocument();
    writer.value(value, 1);
    writer.endDocument();
    // One check after the whole document is enough, since the writer keeps its failure; the
    // partial text is then dropped.
    if (writer.failed()) {
        reportFailure(error, kErrorUnwritable, writer.problem());
        return std::nullopt;
    }
    return Bytes(text.begin(), text.end());
}

Value PropertyList::valueFromData(const Bytes& data, ErrorRef* error) {
    initialiseLibxml();
    std::string problem;
    Value value = readDocument(data, problem);
    if (value.isNil()) reportFailure(error, kErrorUnreadable, "damaged property list: " + problem);
    return value;
}

Value PropertyList::readFromFile(const std::string& path, ErrorRef* error) {
    auto data = FileManager::defaultManager().contentsAtPath(path, error);
    if (!data) return Value();
    // Caught separately so that the path can be put in front of the message. A failure to read the
    // file has already been reported by FileManager above.
    ErrorRef damage;
    Value value = valueFromData(*data, &damage);
    if (damage && error)
        *error = Error::make(kErrorDomain, kErrorUnreadable, format("%@: %@", path, damage->localizedDescription()));
    return value;
}

bool PropertyList::writeToFile(const Value& value, const std::string& path, ErrorRef* error) {
    auto data = dataFromValue(value, error);
    // A value that cannot be written leaves the file untouched, because the write is reached only
    // with complete data.
    return data && FileManager::defaultManager().writeAtomically(path, *data, error);
}

}  // namespace velora::platform
