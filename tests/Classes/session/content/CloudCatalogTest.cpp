/*
 * Builds a folder tree from nested dictionaries and checks its names, its children and the order
 * in which a name is looked up.
 */
#include "Classes/session/content/CloudCatalog.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "platform/foundation/TextEncoding.h"

using namespace velora::app;

namespace {

TEST(CloudCatalogTest, TreesAreBuiltDepthFirstWithRedecodedNames) {
    const auto node = [](const std::string& id, const std::string& name, ArrayRef children = nullptr) {
        auto dict = Dict::make({{"catalogID", id}, {"catalogName", TextEncoding::fromLatin1(name)}});
        if (children) dict->set("childNodeList", children);
        return Value(dict);
    };
    // Three entries give two folders, since the text is no node. "同名" occurs as a1 below the first
    // child and as b beside it; a1 is met first.
    const Value root = node("r", "根", Array::make({node("a", "甲", Array::make({node("a1", "同名")})),
                                                    node("b", "同名"), Value("not a node")}));
    const auto tree = CloudCatalog::wholeCatalog(*root.dict());
    EXPECT_EQ(tree->catalogName(), "根");
    ASSERT_EQ(tree->subCatalogs().size(), 2u);
    EXPECT_EQ(CloudCatalog::catalogByName(tree, "同名")->catalogID(), "a1") << "depth first";
    EXPECT_EQ(CloudCatalog::catalogByName(tree, "根"), tree);
}

}  // namespace
