/*
 * Checks the view tree and what depends on it: ownership between superview and subviews, sibling
 * order, tag search, hit testing, coordinate conversion, autoresizing, layout and the end of
 * editing. Tests about the tree alone use bare views, while those that need touches, a window or
 * layout turns show their views through the fixture's driver. Geometry is compared with a small
 * tolerance, because transforms bring in rounding. Layout is asked for first and carried out
 * later, so those tests settle the driver or force a pass before they look.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/ui/gestures/UITapGestureRecognizer.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// Rotations go through sine and cosine, so a quarter turn gives values a tiny fraction off. The
// label names the table case that failed.
void expectNear(CGPoint actual, CGPoint expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

void expectNear(CGRect actual, CGRect expected, const std::string& what) {
    expectNear(actual.origin, expected.origin, what);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << what;
}

// Lays itself out, counting and recording the order of layouts.
class CountingView : public UIView {
public:
    // The log belongs to the caller and is shared by several views, which is what makes the order
    // between them visible. It must outlive any layout of the view.
    CountingView(CGRect frame, std::vector<std::string>& log, std::string name)
        : UIView(frame), log_(log), name_(std::move(name)) {}
    void layoutSubviews() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Lists the tags in subview order, from back to front, so an order can be compared as plain
// numbers.
std::vector<int> tagsOf(const UIView& view) {
    std::vector<int> tags;
    for (const auto& subview : view.subviews()) tags.push_back(subview->tag());
    return tags;
}

std::shared_ptr<UIView> tagged(int tag) {
    auto view = std::make_shared<UIView>();
    view->setTag(tag);
    return view;
}

}  // namespace

class UIViewTest : public ::testing::Test {
protected:
    UIDriver driver;
};

TEST_F(UIViewTest, SubviewMovesBetweenSuperviews) {
    auto first = std::make_shared<UIView>();
    auto second = std::make_shared<UIView>();
    auto child = std::make_shared<UIView>(CGRect{{10, 20}, {100, 44}});
    first->addSubview(child);
    EXPECT_EQ(child->superview(), first);

    second->addSubview(child);
    // Adding to a second parent also takes the child out of the first, so a view never sits in two
    // lists.
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second);
    // The frame's position belongs to the superview's coordinates; the bounds keep the size but
    // start at zero.
    EXPECT_EQ(child->bounds(), (CGRect{{0, 0}, {100, 44}}));

    // This drops the only strong reference to the parent. The child is still held by the test and
    // must report no superview instead of a dead one.
    second.reset();
    EXPECT_EQ(child->superview(), nullptr) << "a subview does not keep its superview";
}

TEST_F(UIViewTest, RemovingTheOnlyReferenceLeavesNoDanglingView) {
    auto parent = std::make_shared<UIView>();
    std::weak_ptr<UIView> child;
    {
        // Once this scope ends, the parent's subview list is the only owner of the child.
        auto made = std::make_shared<UIView>();
        parent->addSubview(made);
        child = made;
    }
    // The pointer from lock() keeps the view alive while it removes itself, and is gone at the end
    // of the statement. That is why the weak pointer has expired on the next line.
    child.lock()->removeFromSuperview();
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(parent->subviews().empty());
}

TEST_F(UIViewTest, AddingItselfOrAnAncestorRaisesAndLeavesTheTree) {
    auto root = std::make_shared<UIView>();
    auto middle = std::make_shared<UIView>();
    auto leaf = std::make_shared<UIView>();
    root->addSubview(middle);
    middle->addSubview(leaf);
    EXPECT_THROW(leaf->addSubview(leaf), Exception);
    // The root is the leaf's ancestor, so adding it would close a loop in the tree. The checks
    // below show that the refused calls left both ends of the tree as they were.
    EXPECT_THROW(leaf->addSubview(root), Exception);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(leaf->superview(), middle);
}

// The views have no size and no window, so the answer here rests on the flags of the view and its
// ancestors, not on geometry. The root is shown again before its interaction is turned off, so
// each check depends on one flag.
TEST_F(UIViewTest, TouchReachesOnlyShownInteractiveTrees) {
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

// While a constructor runs, no shared_ptr owns the object yet, so addSubview cannot obtain one for
// the new superview. The link must still resolve to the panel once make_shared has returned.
TEST_F(UIViewTest, ViewBuildsItsSubviewsAndRecognizersInItsConstructor) {
    class Panel : public UIView {
    public:
        std::shared_ptr<UIView> inner = std::make_shared<UIView>(CGRect{{10, 10}, {50, 50}});
        std::shared_ptr<UITapGestureRecognizer> tap = std::make_shared<UITapGestureRecognizer>();
        Panel() : UIView(CGRect{{0, 0}, {200, 200}}) {
            addSubview(inner);
            inner->addGestureRecognizer(tap);
        }
    };
    auto panel = std::make_shared<Panel>();
    driver.show(panel);
    EXPECT_EQ(panel->inner->superview(), panel);
    EXPECT_EQ(panel->inner->window(), driver.keyWindow());
    EXPECT_EQ(panel->tap->view(), panel->inner);
    // The point (20, 20) lies inside the inner view, which covers 10 to 60 both ways, so the tap
    // must reach it and its recognizer.
    EXPECT_EQ(driver.tapAt({20, 20}), panel->inner);
    EXPECT_EQ(panel->tap->state(), UIGestureRecognizerState::Ended);
}

// Each step starts from the order the previous one left, so changing one step changes the expected
// lists after it.
TEST_F(UIViewTest, SubviewOrderOperations) {
    auto parent = std::make_shared<UIView>();
    auto one = tagged(1), two = tagged(2), three = tagged(3), four = tagged(4);
    parent->addSubview(one);
    parent->addSubview(two);
    parent->insertSubviewAtIndex(three, 0);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 1, 2}));
    // An index beyond the end is not an error; the view goes in last.
    parent->insertSubviewAtIndex(four, 99);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 1, 2, 4}));
    // The view is already a subview, so it is moved and not added twice: tag 4 leaves the end and
    // lands just before tag 1.
    parent->insertSubviewBelowSubview(four, one);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 4, 1, 2}));
    parent->insertSubviewAboveSubview(three, two);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 1, 2, 3}));
    parent->bringSubviewToFront(one);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 2, 3, 1}));
    parent->sendSubviewToBack(three);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 4, 2, 1}));
    // A view that is not a subview leaves the order unchanged.
    parent->bringSubviewToFront(tagged(9));
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 4, 2, 1})) << "a stranger is not moved in";
}

TEST_F(UIViewTest, ViewWithTagSearchesItselfThenDepthFirst) {
    auto root = tagged(0);
    auto branch = tagged(5);
    auto deep = tagged(7);
    auto later = tagged(7);
    branch->addSubview(deep);
    root->addSubview(branch);
    root->addSubview(later);
    // Two views carry tag 7. The deeper one lies in the earlier branch, so depth first finds it
    // before the root's direct child; a search level by level would return the other.
    EXPECT_EQ(root->viewWithTag(7), deep);
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(UIViewTest, HitTestingAndConversionFollowTransformsAndTouchRules) {
    // A container at (100, 100) in a full-screen window; the child's frame is
    // given before its transform.
    enum Hit { Child, Container, Window };
    // setUp changes the child after it has its frame and before it is shown. containerPoint is in
    // the container's coordinates.
    struct Case {
        const char* name;
        CGRect childFrame;
        std::function<void(UIView&)> setUp;
        CGPoint containerPoint;
        Hit expected;
        CGPoint childOriginInWindow;  // where the child's (0, 0) lands
    };
    const auto pi = std::numbers::pi;
    // Transforms act about the centre. The quarter turn has its centre at (60, 45), so 100 by 50
    // becomes x 35 to 85 and y -5 to 95: (60, 90) is in, (15, 25) is out. The child's origin lands
    // at (85, -5), in the window (185, 95). At half size the child covers 225 to 275 and 25 to 75.
    // In the second case x 110 is exactly the right edge, which no longer belongs to the child. An
    // alpha of 0.01 is still touchable, 0.009 is not.
    const Case cases[] = {
        {"plain", {{10, 20}, {100, 50}}, [](UIView&) {}, {15, 25}, Child, {110, 120}},
        {"just outside", {{10, 20}, {100, 50}}, [](UIView&) {}, {110, 25}, Container, {110, 120}},
        {"quarter turn: inside the turned shape only",
         {{10, 20}, {100, 50}},
         [&](UIView& v) { v.setTransform(CGAffineTransform::makeRotation(pi / 2)); },
         {60, 90},
         Child,
         {185, 95}},
        {"quarter turn: inside the unturned frame only",
         {{10, 20}, {100, 50}},
         [&](UIView& v) { v.setTransform(CGAffineTransform::makeRotation(pi / 2)); },
         {15, 25},
         Container,
         {185, 95}},
        {"half size",
         {{200, 0}, {100, 100}},
         [](UIView& v) { v.setTransform(CGAffineTransform::makeScale(0.5, 0.5)); },
         {230, 30},
         Child,
         {325, 125}},
        {"half size: outside the shrunk frame",
         {{200, 0}, {100, 100}},
         [](UIView& v) { v.setTransform(CGAffineTransform::makeScale(0.5, 0.5)); },
         {205, 5},
         Container,
         {325, 125}},
        {"translated by its transform",
         {{0, 0}, {50, 50}},
         [](UIView& v) { v.setTransform(CGAffineTransform::makeTranslation(100, 0)); },
         {120, 10},
         Child,
         {200, 100}},
        {"hidden", {{0, 0}, {50, 50}}, [](UIView& v) { v.setHidden(true); }, {10, 10}, Container, {100, 100}},
        {"almost transparent", {{0, 0}, {50, 50}}, [](UIView& v) { v.setAlpha(0.009); }, {10, 10}, Container, {100, 100}},
        {"faint but visible", {{0, 0}, {50, 50}}, [](UIView& v) { v.setAlpha(0.01); }, {10, 10}, Child, {100, 100}},
        {"closed to touches",
         {{0, 0}, {50, 50}},
         [](UIView& v) { v.setUserInteractionEnabled(false); },
         {10, 10},
         Container,
         {100, 100}},
        {"beyond the container's bounds", {{350, 250}, {100, 100}}, [](UIView&) {}, {420, 320}, Window, {450, 350}},
    };
    for (const Case& c : cases) {
        auto container = std::make_shared<UIView>(CGRect{{100, 100}, {400, 300}});
        auto child = std::make_shared<UIView>(c.childFrame);
        container->addSubview(child);
        c.setUp(*child);
        driver.show(container);

        // The container sits at (100, 100), so that much is added to reach window coordinates.
        const CGPoint screenPoint{100 + c.containerPoint.x, 100 + c.containerPoint.y};
        auto hit = driver.keyWindow()->hitTest(screenPoint);
        // Indexed by Hit, so the order must match the enum: child, container, window.
        const std::shared_ptr<UIView> hits[] = {child, container, driver.keyWindow()};
        EXPECT_EQ(hit, hits[c.expected]) << c.name;
        // A null view stands for the window the child is in.
        expectNear(child->convertPointToView({0, 0}, nullptr), c.childOriginInWindow, c.name);
        // A round trip through the container must return the same point under every transform,
        // which shows that the two conversions are inverses.
        expectNear(child->convertPointFromView(child->convertPointToView({7, 3}, container.get()), container.get()),
                   {7, 3}, c.name);
        // Takes this case's tree out of the window, so it cannot catch the touch of the next case.
        container->removeFromSuperview();
    }
}

TEST_F(UIViewTest, ConversionBetweenWindowsGoesThroughTheScreen) {
    auto overlay = std::make_shared<UIWindow>(CGRect{{100, 50}, {200, 200}});
    overlay->setWindowLevel(UIWindowLevelStatusBar);
    auto inOverlay = std::make_shared<UIView>(CGRect{{10, 10}, {20, 20}});
    overlay->addSubview(inOverlay);
    auto inMain = std::make_shared<UIView>(CGRect{{500, 500}, {10, 10}});
    driver.show(inMain);

    // The view's origin is (10, 10) in the overlay, and the overlay starts at (100, 50), which
    // gives (110, 60) on the screen. Seen from the view at (500, 500) that is (-390, -440).
    expectNear(inOverlay->convertPointToView({0, 0}, driver.keyWindow().get()), {110, 60}, "to the main window");
    expectNear(inOverlay->convertPointToView({0, 0}, inMain.get()), {-390, -440}, "to a view of the main window");
    expectNear(inOverlay->convertRectToView({{0, 0}, {20, 20}}, nullptr), {{10, 10}, {20, 20}},
               "null stands for the view's own window");
}

TEST_F(UIViewTest, FrameOfATransformedViewSetsCentreAndTheBoundsTheTransformMapsOntoIt) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    // The centre stays at (50, 50) while the size doubles to 200, so the frame starts at 50 - 100
    // = -50.
    view->setTransform(CGAffineTransform::makeScale(2, 2));
    expectNear(view->frame(), {{-50, -50}, {200, 200}}, "the frame grows about the centre");
    // Setting the frame works backwards through the transform: 100 points on the outside under a
    // scale of 2 need bounds of 50.
    view->setFrame({{0, 0}, {100, 100}});
    expectNear(view->bounds(), {{0, 0}, {50, 50}}, "bounds under a scale of 2");
    expectNear(view->center(), {50, 50}, "centre of the frame");

    // A collapsed control (a half turn, then nearly nothing) still moves.
    auto collapsed = std::make_shared<UIView>(CGRect{{700, 0}, {50, 50}});
    // The scale is tiny but not zero, so the transform can still be inverted. A frame 50 wide then
    // needs bounds of 50 / 0.001 = 50000, which shows once the transform is reset.
    collapsed->setTransform(CGAffineTransform::makeRotation(std::numbers::pi).scaled(0.001, 0.001));
    collapsed->setFrame({{650, 0}, {50, 50}});
    expectNear(collapsed->center(), {675, 25}, "the collapsed control slid");
    collapsed->setTransform(CGAffineTransform::identity());
    EXPECT_NEAR(collapsed->frame().size.width, 50000, 1e-6) << "expanded from the bounds set while collapsed";
}

TEST_F(UIViewTest, AutoresizingMasksFollowTheSuperviewsSize) {
    struct Case {
        const char* name;
        UIViewAutoresizing mask;
        CGRect expected;
    };
    // A 100 x 50 child at (50, 25) in a 200 x 100 parent that grows to 300 x 200.
    const Case cases[] = {
        {"none", UIViewAutoresizingNone, {{50, 25}, {100, 50}}},
        {"flexible width and height", UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
         {{50, 25}, {200, 150}}},
        {"all margins flexible (45)", 45, {{100, 75}, {100, 50}}},
        {"flexible left margin", UIViewAutoresizingFlexibleLeftMargin, {{150, 25}, {100, 50}}},
        {"flexible right and bottom margins",
         UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin,
         {{50, 25}, {100, 50}}},
        {"all flexible (63)", 63, {{75, 50}, {150, 100}}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
        auto child = std::make_shared<UIView>(CGRect{{50, 25}, {100, 50}});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The mask takes effect here, when the parent's size changes, so the child must already be
        // added.
        parent->setFrame({{0, 0}, {300, 200}});
        expectNear(child->frame(), c.expected, c.name);
    }
    // The same growth with resizing turned off in the parent, this time through its bounds. With
    // it on, the child would take all 200 extra points and become 300 wide.
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
    auto child = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->setAutoresizesSubviews(false);
    parent->setBounds({{0, 0}, {400, 100}});
    EXPECT_EQ(child->frame().size.width, 100) << "a parent that does not resize its subviews";
}

TEST_F(UIViewTest, LayoutRunsOnTheNextTurnParentsFirstOrAtOnceWhenAsked) {
    std::vector<std::string> log;
    auto parent = std::make_shared<CountingView>(CGRect{{0, 0}, {100, 100}}, log, "parent");
    auto child = std::make_shared<CountingView>(CGRect{{0, 0}, {10, 10}}, log, "child");
    parent->addSubview(child);
    driver.show(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));

    log.clear();
    // The child asks first and the parent twice, yet the log below shows the parent first and each
    // view once: requests are merged and the tree sets the order.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    parent->setNeedsLayout();
    EXPECT_TRUE(log.empty()) << "asking does not lay out";
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    // The forced pass must have cleared the requests, or this turn would lay the views out a
    // second time.
    driver.settle();
    EXPECT_EQ(log.size(), 2u) << "nothing left for the next turn";

    log.clear();
    parent->setFrame({{0, 0}, {200, 100}});
    // Only the position changes here, so the child must not appear in the log.
    child->setCenter({50, 50});
    driver.settle();
    EXPECT_EQ(log, (std::vector<std::string>{"parent"})) << "a new size asks for layout, a move does not";
}

TEST_F(UIViewTest, RemovingATreeEndsEditingInIt) {
    auto form = std::make_shared<UIView>(CGRect{{0, 0}, {400, 400}});
    auto field = std::make_shared<UITextField>(CGRect{{10, 10}, {200, 30}});
    form->addSubview(field);
    driver.show(form);
    driver.tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    // The form is removed, not the field itself, so the end of editing has to reach views deeper
    // in the removed tree.
    form->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
}

#ifndef NDEBUG
// Built only when assertions are on, since the check belongs to the debug build. The threadsafe
// style runs the test program afresh for the death test, which suits a body that starts a thread.
// The view is made on the main thread, so the change made by the worker is what has to stop the
// process, with a message containing "main thread".
TEST(UIViewDeathTest, ChangingAViewOffTheMainThreadStopsTheDebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = std::make_shared<UIView>();
    EXPECT_DEATH(
        {
            std::thread worker([&] { view->setCenter({1, 1}); });
            worker.join();
        },
        "main thread");
}
#endif
