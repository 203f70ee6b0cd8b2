/*
 * Looks up children, texts and attributes of parsed XML elements. The lookups by name work on
 * wrapped elements, while childTexts drops to the libxml2 node and lets childTextsOfNode fill the
 * dictionary. No state is kept, and results are new containers or references to existing elements.
 */
#include "CloudClient/int/business/ReplyElements.h"

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Only an element's children are laid out as nodes (an entity reference's
// point at its declaration).
std::size_t elementCount(xmlNodePtr node) {
    // Adds 1 for each child that is an element; text and comments between them add 0. Repeated
    // names are counted each time, so the count can exceed the number of keys finally stored.
    std::size_t count = 0;
    if (node->type != XML_ELEMENT_NODE) return count;
    for (xmlNodePtr child = node->children; child; child = child->next) count += child->type == XML_ELEMENT_NODE;
    return count;
}

}  // namespace

TreeXMLElementRef ReplyElements::firstChild(const TreeXMLElementRef& element, const std::string& name) {
    if (!element) return nullptr;
    auto named = element->elementsForName(name);
    // Checked before front(), which is undefined on an empty vector.
    return named.empty() ? nullptr : named.front();
}

TreeXMLElementRef ReplyElements::lastChild(const TreeXMLElementRef& element, const std::string& name) {
    if (!element) return nullptr;
    auto named = element->elementsForName(name);
    return named.empty() ? nullptr : named.back();
}

std::vector<TreeXMLElementRef> ReplyElements::childElements(const TreeXMLElementRef& element) {
    std::vector<TreeXMLElementRef> elements;
    if (!element) return elements;
    for (const auto& child : element->children()) {
        // The kind check is what makes the static cast valid, so it must come first. Document
        // order is kept.
        if (child->kind() == TreeXMLNode::Element) elements.push_back(std::static_pointer_cast<TreeXMLElement>(child));
    }
    return elements;
}

DictRef ReplyElements::childTexts(const TreeXMLElementRef& element) {
    return element ? childTextsOfNode(element->XMLNode()) : Dict::make();
}

// Read in place: a list of records would otherwise make a wrapper per field.
DictRef ReplyElements::childTextsOfNode(xmlNodePtr node) {
    auto dict = Dict::make();
    if (!node) return dict;
    // Room for exactly the fields: a listing holds thousands of these records.
    dict->reserve(elementCount(node));
    TreeXMLNode::forEachChildElementOfNode(node, [&dict](const TreeXMLNode::ChildElement& child) {
        dict->set(std::string(child.name), Value(child.text));
    });
    return dict;
}

DictRef ReplyElements::firstTexts(const TreeXMLElementRef& element, const std::vector<std::string>& names) {
    auto dict = Dict::make();
    for (const auto& name : names) {
        // A name with no matching child gets no key at all, while a child without text is stored
        // as "". Callers can tell the two apart.
        if (auto child = firstChild(element, name)) dict->set(name, child->stringValue().value_or(""));
    }
    return dict;
}

int ReplyElements::intAttribute(const TreeXMLElementRef& element, const std::string& name) {
    // A missing element, attribute or text each falls through as an empty value to the final 0.
    auto attribute = element ? element->attributeForName(name) : nullptr;
    auto text = attribute ? attribute->stringValue() : std::nullopt;
    return text ? Value(*text).intValue() : 0;
}

}  // namespace velora::cloud
