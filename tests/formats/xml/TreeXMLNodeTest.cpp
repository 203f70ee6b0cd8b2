/*
 * Checks the in-place visit of child elements against the wrappers of the same nodes, then walks a
 * tree with a document type to see that each kind of node can be asked for name, text and
 * namespace. The visit passes a short-lived view of each child to a callback, and visit() gathers
 * those views into a list the tests can compare.
 */
#include <gtest/gtest.h>

#include "formats/xml/TreeXMLDocument.h"

#include <functional>
#include <string>
#include <vector>

using namespace velora::formats::xml;

namespace {

// Holds its own copies of name and text, so nothing here depends on the callback's argument once
// it has returned. The node is a plain pointer owned by the tree.
struct Visited {
    std::string name;
    std::string text;
    std::size_t childCount;
    xmlNodePtr node;
};

std::vector<Visited> visit(const TreeXMLNode& parent) {
    std::vector<Visited> seen;
    parent.forEachChildElement([&seen](const TreeXMLNode::ChildElement& child) {
        seen.push_back({std::string(child.name), std::string(child.text), child.childCount, child.node});
    });
    return seen;
}

}  // namespace

// Read in place, each child element must read as its wrapper does.
TEST(TreeXMLNodeTest, ChildElementsReadInPlaceAsTheirWrappers) {
    auto doc = TreeXMLDocument::initWithXMLString(
        "<r xmlns:p=\"urn:p\">lead<a>1</a><!--note--><p:b>2</p:b><e/><m>x<i>y</i>z</m><c><![CDATA[<&>]]></c>"
        "<n><i>3</i><j>4</j></n></r>",
        0, nullptr);
    ASSERT_TRUE(doc);
    auto root = doc->rootElement();
    const auto seen = visit(*root);

    std::vector<TreeXMLNodeRef> elements;
    // children() also returns the leading text and the comment. They are filtered out so that both
    // lists line up index by index.
    for (const auto& child : root->children()) {
        if (child->kind() == TreeXMLNode::Element) elements.push_back(child);
    }
    ASSERT_EQ(seen.size(), elements.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].name);
        EXPECT_EQ(seen[i].node, elements[i]->XMLNode());
        EXPECT_EQ(seen[i].name, elements[i]->name());
        EXPECT_EQ(seen[i].text, elements[i]->stringValue());
        EXPECT_EQ(seen[i].childCount, elements[i]->childCount());
    }
    std::vector<std::string> names;
    for (const auto& child : seen) names.push_back(child.name + "=" + child.text);
    // Text is gathered from below as well: "m" joins x, y and z, and "n" joins 3 and 4.
    EXPECT_EQ(names, (std::vector<std::string>{"a=1", "p:b=2", "e=", "m=xyz", "c=<&>", "n=34"}));
}

TEST(TreeXMLNodeTest, NodesWithoutChildElementsVisitNothing) {
    auto doc = TreeXMLDocument::initWithXMLString("<r xmlns:p=\"urn:p\" k=\"v\">text</r>", 0, nullptr);
    auto root = doc->rootElement();
    EXPECT_TRUE(visit(*root->childAtIndex(0)).empty()) << "text node";
    // In libxml2 an attribute keeps its value in a child text node, which must not be taken for an
    // element.
    EXPECT_TRUE(visit(*root->attributeForName("k")).empty()) << "attribute";
    // A libxml2 namespace declaration is a different structure without a child list, so its kind
    // has to be known before any children are read.
    EXPECT_TRUE(visit(*root->namespaces().front()).empty()) << "namespace declaration";
}

// Every node of a tree with a document type, entity references and
// declarations answers its name, namespace and text without reading fields
// that its kind does not have.
TEST(TreeXMLNodeTest, DocumentTypeDeclarationsAndEntityReferencesAreSafeToRead) {
    auto doc = TreeXMLDocument::initWithXMLString(
        "<!DOCTYPE r [<!NOTATION n SYSTEM \"urn:n\"><!ENTITY a \"\"><!ENTITY b \"<i>x</i>\">"
        "<!ELEMENT r ANY><!ATTLIST r x CDATA \"1\">]><r>&a;&b;</r>",
        0, nullptr);
    ASSERT_TRUE(doc);
    auto root = doc->rootElement();
    // With options 0 the references stay in the tree as nodes instead of being replaced by their
    // content, hence two children.
    ASSERT_EQ(root->childCount(), 2u);
    auto reference = root->childAtIndex(0);
    EXPECT_EQ(reference->kind(), TreeXMLNode::EntityDeclaration);
    EXPECT_EQ(reference->name(), "a");
    // libxml2 links a reference to its declaration through the child pointer. Following it would
    // lead from the root into the document type, so the wrapper reports no children.
    EXPECT_TRUE(reference->children().empty());
    EXPECT_EQ(reference->childCount(), 0u);
    EXPECT_EQ(reference->childAtIndex(0), nullptr);
    EXPECT_TRUE(visit(*root->childAtIndex(1)).empty());
    // The string value does resolve references: "a" adds nothing and "b" adds the x inside its i
    // element.
    EXPECT_EQ(root->stringValue(), "x");

    std::vector<std::string> names;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(const TreeXMLNodeRef&)> walk = [&](const TreeXMLNodeRef& node) {
        names.push_back(node->name().value_or("(none)") + "/" + node->prefix().value_or("(none)"));
        EXPECT_FALSE(node->URI());
        // The results are not compared; the calls only have to run on each kind of node without a
        // bad read.
        node->stringValue();
        node->XMLString();
        for (const auto& child : node->children()) walk(child);
    };
    // An xmlDoc starts with the same fields as an xmlNode, which is what permits the cast. The
    // wrapper only borrows, so the document stays with doc.
    walk(TreeXMLNode::nodeBorrowingXMLNode(reinterpret_cast<xmlNodePtr>(root->XMLNode()->doc)));
    // The document, its type with the two entities (one holding an element),
    // the element and attribute declarations, and the root with its references.
    EXPECT_EQ(names, (std::vector<std::string>{"(none)/", "r/", "a/", "b/", "i/", "text/", "r/", "x/", "r/", "a/",
                                               "b/"}));
}
