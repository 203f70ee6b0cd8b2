/*
 * Gives read access to a parsed XML body, one element at a time. parse builds the document and
 * wraps its root; child and children wrap further elements in the same way. Each wrapper holds the
 * shared document next to its element, so it can be used after the wrapper it came from is gone.
 * Missing attributes, children and texts mostly come back as empty values instead of errors.
 */
#include "testserver/RequestXml.h"

#include "platform/foundation/Value.h"

std::optional<RequestXml> RequestXml::parse(const std::string& body) {
    auto document = TreeXMLDocument::initWithXMLString(body, 0, nullptr);
    // Refusing a document without a root here lets the other methods use element_ without a null
    // check.
    if (!document || !document->rootElement()) return std::nullopt;
    auto root = document->rootElement();
    return RequestXml(std::move(document), std::move(root));
}

RequestXml::RequestXml(std::shared_ptr<TreeXMLDocument> document, TreeXMLElementRef element)
    : document_(std::move(document)), element_(std::move(element)) {}

std::string RequestXml::name() const { return element_->name().value_or(""); }

std::string RequestXml::attribute(const std::string& name) const {
    auto found = element_->attributeForName(name);
    return found ? found->stringValue().value_or("") : std::string();
}

std::string RequestXml::value() const { return element_->stringValue().value_or(""); }

std::string RequestXml::text(const std::string& child) const { return optionalText(child).value_or(""); }

std::optional<std::string> RequestXml::optionalText(const std::string& child) const {
    auto found = element_->elementsForName(child);
    if (found.empty()) return std::nullopt;
    // A child that is present but has no text gives "", so only a missing child gives nothing.
    // text() merges the two cases.
    return found.front()->stringValue().value_or("");
}

std::int64_t RequestXml::number(const std::string& child) const { return Value(text(child)).longLongValue(); }

std::optional<RequestXml> RequestXml::child(const std::string& name) const {
    auto found = element_->elementsForName(name);
    if (found.empty()) return std::nullopt;
    return RequestXml(document_, found.front());
}

std::vector<RequestXml> RequestXml::children(const std::string& name) const {
    std::vector<RequestXml> found;
    for (auto& element : element_->elementsForName(name)) found.push_back(RequestXml(document_, element));
    return found;
}

std::vector<std::string> RequestXml::childTexts() const {
    std::vector<std::string> texts;
    for (const auto& node : element_->children()) {
        // Skips nodes that are not elements, such as the white space between tags, which would
        // otherwise show up as extra items.
        if (node->kind() == TreeXMLNode::Element) texts.push_back(node->stringValue().value_or(""));
    }
    return texts;
}

std::vector<std::string> RequestXml::items(const std::string& list) const {
    auto found = child(list);
    // A missing list and an empty one both give an empty vector; use child() to tell them apart.
    return found ? found->childTexts() : std::vector<std::string>();
}
