// TreeXMLDocument on any bytes: every node of what parses is read, and what
// the document writes must parse again.
#include <cstdint>
#include <cstdlib>

#include "formats/xml/TreeXMLDocument.h"
#include "formats/xml/TreeXMLElement.h"

using namespace velora::formats::xml;

namespace {

// The results are dropped, as reading alone is the test. Attributes and namespaces are visited
// through the element's own lists, and children by recursion, as deep as the tree is nested.
void readAll(const TreeXMLNodeRef& node) {
    node->name();
    node->prefix();
    node->URI();
    node->localName();
    node->stringValue();
    node->XMLString();
    node->kind();
    if (node->kind() == TreeXMLNode::Element) {
        auto element = std::static_pointer_cast<TreeXMLElement>(node);
        for (const auto& attribute : element->attributes()) readAll(attribute);
        for (const auto& ns : element->namespaces()) readAll(ns);
        element->elementsForName("a:b");
    }
    for (const auto& child : node->children()) readAll(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = TreeXMLDocument::initWithData({data, size}, 0, nullptr);
    if (!document) return 0;
    auto root = document->rootElement();
    // Starts from the document node, not the root element, so comments and processing instructions
    // beside the root are read too. The cast works because libxml2 gives xmlDoc and xmlNode the
    // same leading fields.
    readAll(TreeXMLNode::nodeBorrowingXMLNode(reinterpret_cast<xmlNodePtr>(root->XMLNode()->doc)));
    document->nodesForXPath("//*[@*]", nullptr);
    auto written = document->XMLData();
    if (!written || !TreeXMLDocument::initWithData(*written, 0, nullptr)) std::abort();
    return 0;
}
