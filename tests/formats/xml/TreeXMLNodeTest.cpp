#include <gtest/gtest.h>

#include "formats/xml/TreeXMLDocument.h"

using namespace velora::formats::xml;

namespace {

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
    EXPECT_EQ(names, (std::vector<std::string>{"a=1", "p:b=2", "e=", "m=xyz", "c=<&>", "n=34"}));
}

TEST(TreeXMLNodeTest, NodesWithoutChildElementsVisitNothing) {
    auto doc = TreeXMLDocument::initWithXMLString("<r xmlns:p=\"urn:p\" k=\"v\">text</r>", 0, nullptr);
    auto root = doc->rootElement();
    EXPECT_TRUE(visit(*root->childAtIndex(0)).empty()) << "text node";
    EXPECT_TRUE(visit(*root->attributeForName("k")).empty()) << "attribute";
    EXPECT_TRUE(visit(*root->namespaces().front()).empty()) << "namespace declaration";
}
