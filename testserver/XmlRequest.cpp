/*
 * Parses a request body once into a libxml2 tree and answers the reads by walking it. Each
 * XmlRequest pairs shared ownership of the document with a raw pointer to one element, so a view
 * stays valid after the request it came from is gone. Lookups by name go through elements(), which
 * sees direct children only, and texts are gathered by appendTexts(). Nothing is cached: each read
 * walks the tree again.
 */
#include "testserver/XmlRequest.h"

#include <libxml/parser.h>

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::string_view kLengthAttribute = "length";
// No network and nothing printed. Without XML_PARSE_NOENT a DTD's entities
// stay references, which the text reads skip; without XML_PARSE_HUGE
// libxml2 keeps its limits on depth and on the size of names and texts.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The returned view points into the document and must not outlive it.
std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// The text and CDATA of the nodes from `first` on and of the elements among
// them, in document order. libxml2's depth limit bounds the recursion.
void appendTexts(const xmlNode* first, std::string& text) {
    // For an element holding "x", then a child element with "y", then "z", the result is "xyz".
    // Comments and processing instructions add nothing.
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += reinterpret_cast<const char*>(node->content);
        } else if (node->type == XML_ELEMENT_NODE) {
            appendTexts(node->children, text);
        }
    }
}

std::string textOf(const xmlNode* element) {
    std::string text;
    if (element) appendTexts(element->children, text);
    return text;
}

void initialiseLibxml2Once() {
    // A function-local static is initialised once even when several threads arrive together, so
    // the parser is set up before the first read and not again.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
}

}  // namespace

std::optional<XmlRequest> XmlRequest::parse(std::string_view body) {
    // Checked before the size is narrowed to int for libxml2 below; 8 MiB fits an int with ease.
    if (body.size() > kLargestBody) return std::nullopt;
    initialiseLibxml2Once();
    // The shared pointer runs its deleter even when parsing gave null, which xmlFreeDoc accepts.
    std::shared_ptr<xmlDoc> document(
        xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr, kParseOptions), xmlFreeDoc);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root) return std::nullopt;
    // Moving the pointer hands over ownership but leaves the tree in place, so `root` stays valid.
    return XmlRequest(std::move(document), root);
}

// Asks the document, not the viewed element, so a view of a nested element still reports the name
// of the whole request's root.
std::string XmlRequest::rootName() const { return std::string(nameOf(xmlDocGetRootElement(document_.get()))); }

std::optional<XmlRequest> XmlRequest::child(std::string_view name) const {
    auto found = elements(element_, name);
    if (found.empty()) return std::nullopt;
    return view(found.front());
}

std::vector<XmlRequest> XmlRequest::children(std::string_view name) const {
    std::vector<XmlRequest> views;
    for (const xmlNode* element : elements(element_, name)) views.push_back(view(element));
    return views;
}

std::string XmlRequest::value() const { return textOf(element_); }

std::string XmlRequest::attribute(std::string_view name) const {
    for (const xmlAttr* attribute = element_->properties; attribute; attribute = attribute->next) {
        if (reinterpret_cast<const char*>(attribute->name) != name) continue;
        std::string text;
        // libxml2 keeps an attribute's value as a list of child nodes, so it is gathered like an
        // element's text.
        appendTexts(attribute->children, text);
        return text;
    }
    return {};
}

std::int64_t XmlRequest::number(std::string_view name) const { return Value(text(name)).longLongValue(); }

std::string XmlRequest::text(std::string_view name) const {
    auto found = elements(element_, name);
    return found.empty() ? std::string() : textOf(found.front());
}

bool XmlRequest::has(std::string_view name) const { return !elements(element_, name).empty(); }

XmlRequest::Record XmlRequest::childTexts() const {
    Record record;
    for (const xmlNode* node = element_->children; node; node = node->next) {
        // When a name repeats, the last element's text wins here, whereas text() reads the first.
        if (node->type == XML_ELEMENT_NODE) record[std::string(nameOf(node))] = textOf(node);
    }
    return record;
}

std::vector<std::string> XmlRequest::texts(std::string_view listName, std::string_view entryName,
                                           std::size_t occurrence) const {
    std::vector<std::string> result;
    auto lists = elements(element_, listName);
    // An occurrence past the last list gives the same empty result as a list without entries.
    if (occurrence >= lists.size()) return result;
    for (const xmlNode* entry : elements(lists[occurrence], entryName)) result.push_back(textOf(entry));
    return result;
}

std::vector<XmlRequest::Record> XmlRequest::records(std::string_view listName, std::string_view entryName) const {
    std::vector<Record> result;
    // Looks only at the first list of that name; unlike texts(), there is no occurrence to choose
    // another.
    auto list = child(listName);
    if (!list) return result;
    for (const auto& entry : list->children(entryName)) result.push_back(entry.childTexts());
    return result;
}

std::optional<std::size_t> XmlRequest::announcedLength(std::string_view listName, std::size_t occurrence) const {
    auto lists = children(listName);
    if (occurrence >= lists.size()) return std::nullopt;
    // This is only what the sender claims. It is not compared with the entries here, so a caller
    // that cares has to count them.
    return DecimalNumber::parse<std::size_t>(lists[occurrence].attribute(kLengthAttribute));
}

std::vector<const xmlNode*> XmlRequest::elements(const xmlNode* parent, std::string_view name) {
    std::vector<const xmlNode*> found;
    // Stays on one level: an element of that name deeper down is not found, which keeps a nested
    // list's entries apart from the outer one's.
    for (const xmlNode* node = parent->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && nameOf(node) == name) found.push_back(node);
    }
    return found;
}

}  // namespace velora::testserver
