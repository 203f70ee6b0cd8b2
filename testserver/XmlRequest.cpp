#include "testserver/XmlRequest.h"

#include "formats/xml/TreeXMLElement.h"
#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::string_view kLengthAttribute = "length";

std::string textOf(const TreeXMLNodeRef& node) { return node ? node->stringValue().value_or("") : std::string(); }

}  // namespace

std::optional<XmlRequest> XmlRequest::parse(std::string_view body) {
    auto document = TreeXMLDocument::initWithXMLString(body, 0, nullptr);
    if (!document || !document->rootElement()) return std::nullopt;
    auto root = document->rootElement();
    return XmlRequest(std::move(document), std::move(root));
}

TreeXMLElementRef XmlRequest::root() const { return document_->rootElement(); }

std::string XmlRequest::rootName() const { return root()->name().value_or(""); }

std::optional<XmlRequest> XmlRequest::child(std::string_view name) const {
    auto found = element_->elementsForName(name);
    if (found.empty()) return std::nullopt;
    return XmlRequest(document_, found.front());
}

std::vector<XmlRequest> XmlRequest::children(std::string_view name) const {
    std::vector<XmlRequest> views;
    for (auto& element : element_->elementsForName(name)) views.push_back(XmlRequest(document_, element));
    return views;
}

std::string XmlRequest::value() const { return textOf(element_); }

std::string XmlRequest::attribute(std::string_view name) const { return textOf(element_->attributeForName(name)); }

std::int64_t XmlRequest::number(std::string_view name) const { return Value(text(name)).longLongValue(); }

std::string XmlRequest::text(std::string_view name) const {
    auto children = element_->elementsForName(name);
    return children.empty() ? std::string() : textOf(children.front());
}

bool XmlRequest::has(std::string_view name) const { return !element_->elementsForName(name).empty(); }

std::vector<std::string> XmlRequest::texts(std::string_view listName, std::string_view entryName,
                                           std::size_t occurrence) const {
    std::vector<std::string> result;
    for (const auto& entry : entries(list(listName, occurrence), entryName)) result.push_back(textOf(entry));
    return result;
}

std::vector<XmlRequest::Record> XmlRequest::records(std::string_view listName, std::string_view entryName) const {
    std::vector<Record> result;
    for (const auto& entry : entries(list(listName, 0), entryName)) result.push_back(childTexts(entry));
    return result;
}

std::optional<std::size_t> XmlRequest::announcedLength(std::string_view listName, std::size_t occurrence) const {
    auto element = list(listName, occurrence);
    if (!element) return std::nullopt;
    const std::string length = textOf(element->attributeForName(kLengthAttribute));
    return DecimalNumber::parse<std::size_t>(length);
}

XmlRequest::Record XmlRequest::childTexts(const TreeXMLElementRef& element) {
    Record record;
    for (const auto& child : element->children()) {
        if (child->kind() == TreeXMLNode::Element) record[child->name().value_or("")] = textOf(child);
    }
    return record;
}

TreeXMLElementRef XmlRequest::list(std::string_view listName, std::size_t occurrence) const {
    auto lists = element_->elementsForName(listName);
    return occurrence < lists.size() ? lists[occurrence] : nullptr;
}

std::vector<TreeXMLElementRef> XmlRequest::entries(const TreeXMLElementRef& list, std::string_view entryName) {
    return list ? list->elementsForName(entryName) : std::vector<TreeXMLElementRef>{};
}

}  // namespace velora::testserver
