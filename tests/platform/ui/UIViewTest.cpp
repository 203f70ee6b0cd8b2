#include <gtest/gtest.h>

#include "platform/foundation/Exception.h"
#include "platform/ui/UIView.h"

using namespace velora::platform;
using namespace velora::platform::ui;

TEST(UIViewTest, SubviewMovesBetweenSuperviews) {
    auto first = std::make_shared<UIView>();
    auto second = std::make_shared<UIView>();
    auto child = std::make_shared<UIView>(CGRect{{10, 20}, {100, 44}});
    first->addSubview(child);
    EXPECT_EQ(child->superview(), first);

    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second);
    EXPECT_EQ(child->bounds(), (CGRect{{0, 0}, {100, 44}}));

    second.reset();
    EXPECT_EQ(child->superview(), nullptr) << "a subview does not keep its superview";
}

TEST(UIViewTest, RemovingTheOnlyReferenceLeavesNoDanglingView) {
    auto parent = std::make_shared<UIView>();
    std::weak_ptr<UIView> child;
    {
        auto made = std::make_shared<UIView>();
        parent->addSubview(made);
        child = made;
    }
    child.lock()->removeFromSuperview();
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(parent->subviews().empty());
}

TEST(UIViewTest, AddingItselfOrAnAncestorRaisesAndLeavesTheTree) {
    auto root = std::make_shared<UIView>();
    auto middle = std::make_shared<UIView>();
    auto leaf = std::make_shared<UIView>();
    root->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_THROW(leaf->addSubview(leaf), Exception);
    EXPECT_THROW(leaf->addSubview(root), Exception);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(leaf->superview(), middle);
}

TEST(UIViewTest, TouchReachesOnlyShownInteractiveTrees) {
    auto root = std::make_shared<UIView>();
    auto leaf = std::make_shared<UIView>();
    root->addSubview(leaf);
    EXPECT_TRUE(leaf->isReachableByTouch());
    root->setHidden(true);
    EXPECT_FALSE(leaf->isReachableByTouch());
    root->setHidden(false);
    root->setUserInteractionEnabled(false);
    EXPECT_FALSE(leaf->isReachableByTouch());
}
