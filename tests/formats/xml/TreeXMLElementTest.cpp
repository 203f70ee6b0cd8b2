/*
 * Checks that visiting child elements by name through a callback yields the same libxml2 nodes, in
 * the same order, as the list of wrappers.
 */
#include <gtest/gtest.h>

#include "formats/xml/TreeXMLDocument.h"

using namespace velora::formats::xml;

// Visited in place, a search must find exactly what elementsForName finds.
TEST(TreeXMLElementTest, ElementsNamedInPlaceAreThoseFoundByName) {
    auto doc = TreeXMLDocument::initWithXMLString(
        "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"><e>1</e><p:e>2</p:e><x/><e>3</e><q:e>4</q:e>"
        "<d xmlns=\"urn:d\"/><u:e xmlns:u=\"urn:u\">5</u:e>text</r>",
        0, nullptr);
    ASSERT_TRUE(doc);
    auto root = doc->rootElement();
    // p and q are bound to one URI, yet each name finds one element, so the written prefix
    // decides. An unprefixed "e" skips all prefixed ones, and "d" is found by its bare name
    // despite its default namespace.
    const std::pair<const char*, std::size_t> searches[] = {{"e", 2}, {"p:e", 1}, {"q:e", 1}, {"u:e", 1},
                                                            {"d", 1}, {"x", 1}, {"missing", 0}, {"", 0}};
    for (const auto& [name, count] : searches) {
        SCOPED_TRACE(name);
        std::vector<xmlNodePtr> expected;
        for (const auto& element : root->elementsForName(name)) expected.push_back(element->XMLNode());
        std::vector<xmlNodePtr> visited;
        root->forEachElementNamed(name, [&visited](xmlNodePtr node) { visited.push_back(node); });
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(visited.size(), count);
    }
}
