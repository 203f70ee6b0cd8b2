/*
 * Drives a scroll view with simulated touches, wheel turns and zooms, then checks where the
 * content rests and which delegate calls were made on the way. The base fixture shows one 1024 by
 * 704 scroll view and logs its delegate's calls; takeEvents empties that log, so a test compares
 * just what happened since the last take. Glides, bounces and animations end only after the driver
 * has advanced its clock far enough, so the order of advancing and checking matters. The zoom
 * fixture adds a picture to scale, and the nested one moves that picture into a page inside the
 * scroll view.
 */
#include "platform/ui/UIScrollView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Format.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

using Log = std::vector<std::string>;

// Records the delegate's calls, did-scroll once per run of them.
class RecordingScrollDelegate : public UIScrollViewDelegate {
public:
    Log events;
    // The view offered for zooming; while it is null the delegate has nothing to zoom.
    std::shared_ptr<UIView> zoomed;
    // Optional. It runs after the event is logged, so a zoom started from it adds its events
    // behind the one being reported.
    std::function<void(UIScrollView&, CGFloat)> onEndZooming;

    void scrollViewDidScroll(UIScrollView&) override { add("didScroll"); }
    void scrollViewWillBeginDragging(UIScrollView&) override { add("willBeginDragging"); }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        add(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { add("didEndScrollingAnimation"); }
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return zoomed; }
    void scrollViewWillBeginZooming(UIScrollView&, UIView*) override { add("willBeginZooming"); }
    void scrollViewDidEndZooming(UIScrollView& scrollView, UIView*, CGFloat scale) override {
        add(format("didEndZooming %g", scale));
        if (onEndZooming) onEndZooming(scrollView, scale);
    }

private:
    void add(const std::string& event) {
        // The number of did-scroll calls depends on how many steps a move takes, so a run counts
        // as one entry. Another event in between, or an emptied log, starts a new run.
        if (event == "didScroll" && !events.empty() && events.back() == event) return;
        events.push_back(event);
    }
};

// Counts layout passes, so a test can tell whether scrolling asked for one. The override does not
// call the base class.
class LayoutCountingScrollView : public UIScrollView {
public:
    using UIScrollView::UIScrollView;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

class UIScrollViewTest : public ::testing::Test {
protected:
    UIDriver driver;
    // The visible area is 1024 by 704, and the expected offsets follow from it: content 3000 high
    // can scroll to 3000 - 704 = 2296, and content 1024 wide has no sideways room.
    std::shared_ptr<LayoutCountingScrollView> scrollView =
        std::make_shared<LayoutCountingScrollView>(CGRect{{0, 20}, {1024, 704}});
    std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();

    UIScrollViewTest() {
        scrollView->setDelegate(delegate);
        driver.show(scrollView);
    }
    // Hands over the log and leaves an empty one behind, so calling it twice without an action
    // between gives an empty second log. Some tests call it just to drop earlier events.
    Log takeEvents() { return std::exchange(delegate->events, {}); }
    CGPoint centre() const { return driver.screenCenterOf(*scrollView); }
};

// The finger goes up 200 points and the offset grows by the same 200. Let go without speed, the
// view reports no deceleration and is at rest with no clock advance in the test.
TEST_F(UIScrollViewTest, SlowDragMovesTheContentAndStopsWhereLetGo) {
    scrollView->setContentSize({1024, 3000});
    const int layoutsBefore = scrollView->layouts;
    driver.drag(*scrollView, {centre().x, centre().y - 200});

    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 200}));
    EXPECT_EQ(takeEvents(), (Log{"willBeginDragging", "didScroll", "didEndDragging"}));
    EXPECT_GT(scrollView->layouts, layoutsBefore) << "layout follows scrolling";
    EXPECT_FALSE(scrollView->isDragging());
}

// The finger itself moves the content 100 points. The release speed then adds 2000 *
// kDecelerationTime, so the end depends on both the drag and the constant.
TEST_F(UIScrollViewTest, FlickDeceleratesOnTheClockWithinTheContent) {
    scrollView->setContentSize({1024, 3000});
    driver.dragWithVelocity(*scrollView, {centre().x, centre().y - 100}, 2000);
    // The log is taken before the clock advances, which splits the glide: its start is checked
    // here and its did-scroll run and end below.
    EXPECT_EQ(takeEvents(), (Log{"willBeginDragging", "didScroll", "didEndDragging decelerate", "willBeginDecelerating"}));
    EXPECT_TRUE(scrollView->isDecelerating());

    driver.advance(4);
    EXPECT_EQ(takeEvents(), (Log{"didScroll", "didEndDecelerating"}));
    EXPECT_FALSE(scrollView->isDecelerating());
    // The tolerance of half a point leaves room for a glide that stops just short of its computed
    // end.
    EXPECT_NEAR(scrollView->contentOffset().y, 100 + 2000 * UIScrollView::kDecelerationTime, 0.5);
}

TEST_F(UIScrollViewTest, ContentPulledPastTheTopMovesHalfAsFarAndBouncesBack) {
    scrollView->setContentSize({1024, 3000});
    auto touch = driver.touchDown(centre());
    // The moves are absolute positions, not steps: the finger ends 140 points below its start, and
    // half of that is the expected -70.
    driver.touchMove(touch, {centre().x, centre().y + 60});
    driver.touchMove(touch, {centre().x, centre().y + 140});
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, -70}));
    driver.touchUp(touch);
    // The way back from beyond the edge is reported as a deceleration too, so the delegate hears
    // the same calls as after a flick.
    EXPECT_EQ(takeEvents(), (Log{"willBeginDragging", "didScroll", "didEndDragging decelerate", "willBeginDecelerating"}));
    // One tick more than the duration makes sure the final step of the animation has run.
    driver.advance(UIScrollView::kAnimationDuration + UIDriver::kTick);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));

    // Without bouncing the same pull of 140 points is held at the edge, so there is nothing to
    // spring back and no time to advance.
    scrollView->setBounces(false);
    driver.drag(*scrollView, {centre().x, centre().y + 140});
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
}

// A pull let go with speed (as a person lets go) springs back as a bounce,
// not as the long glide of a flick.
TEST_F(UIScrollViewTest, ContentPulledPastTheTopWithSpeedSpringsBackInABounce) {
    scrollView->setContentSize({1024, 3000});
    driver.dragWithVelocity(*scrollView, {centre().x, centre().y + 200}, 1000);
    EXPECT_LT(scrollView->contentOffset().y, 0);
    driver.advance(UIScrollView::kAnimationDuration + UIDriver::kTick);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    EXPECT_FALSE(scrollView->isDecelerating());
}

// A top inset of 60 moves the lowest resting offset from 0 to -60. The content is put at -100,
// beyond that limit, and pulled 30 points further; once released it must come back to -60 and not
// to 0.
TEST_F(UIScrollViewTest, InsetWidensWhereTheContentMayRest) {
    scrollView->setContentSize({1024, 3000});
    scrollView->setContentInset({60, 0, 0, 0});
    EXPECT_EQ(scrollView->minimumContentOffset(), (CGPoint{0, -60}));
    scrollView->setContentOffset({0, -100});
    driver.drag(*scrollView, {centre().x, centre().y + 30});
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, -60}));
}

// Pages are 1024 wide, so half a page is 512. The slow drag of 300 falls short and returns to 0.
// The flick covers only 100 points, but its speed turns the page to 1024. From there a slow drag
// of 700 reaches 1724, past the half at 1536, and settles on 2048.
TEST_F(UIScrollViewTest, PagingRestsOnPageBoundaries) {
    scrollView->setPagingEnabled(true);
    scrollView->setContentSize({4 * 1024, 704});

    driver.drag(*scrollView, {centre().x - 300, centre().y});
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0})) << "a slow drag short of half a page goes back";

    driver.dragWithVelocity(*scrollView, {centre().x - 100, centre().y}, 1500);
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{1024, 0})) << "a flick turns one page";
    EXPECT_EQ(takeEvents().back(), "didEndDecelerating");

    // Starts from the second page, where the flick left the content.
    driver.drag(*scrollView, {centre().x - 700, centre().y});
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{2048, 0}));
}

TEST_F(UIScrollViewTest, AWheelTurnIsAShortDragThatStopsAtTheEdgesOrTurnsAPage) {
    // The content is 1000 high in a 704 high view, so the last offset is 296. The second turn asks
    // for 120 + 400 = 520 and is cut to that.
    scrollView->setContentSize({1024, 1000});
    EXPECT_TRUE(scrollView->scrollByWheel({0, 120}));
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 120}));
    EXPECT_EQ(takeEvents(), (Log{"willBeginDragging", "didScroll", "didEndDragging"}));
    scrollView->scrollByWheel({0, 400});
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 296})) << "no further than the end, no bounce";
    // The false result tells the caller that the wheel turn was not used.
    EXPECT_FALSE(scrollView->scrollByWheel({80, 0})) << "the content does not move sideways";

    scrollView->setContentSize({4 * 1024, 704});
    scrollView->setContentOffset({0, 0});
    scrollView->setPagingEnabled(true);
    // Drops the events of the vertical part, so that the last event checked below belongs to the
    // page turn.
    takeEvents();
    // 40 points is far less than half a page, so a rule based on distance alone would go back.
    // With paging on, a wheel turn must move a whole page.
    scrollView->scrollByWheel({40, 0});
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{1024, 0})) << "a notch turns a page";
    EXPECT_EQ(takeEvents().back(), "didEndDecelerating");
}

// The content is exactly as wide as the view, so a sideways drag has nowhere to go. It must not
// even begin: the empty log rules out willBeginDragging.
TEST_F(UIScrollViewTest, VerticalListIgnoresSidewaysDrags) {
    scrollView->setContentSize({1024, 3000});
    driver.drag(*scrollView, {centre().x - 300, centre().y});
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(UIScrollViewTest, AnimatedOffsetEndsWithTheScrollingAnimation) {
    scrollView->setContentSize({1024, 3000});
    scrollView->setContentOffset({0, 500}, true);
    // The animated call only starts the move; the offset still reads 0 until the clock advances.
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    driver.advance(UIScrollView::kAnimationDuration + UIDriver::kTick);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 500}));
    // A move made by code ends with its own event, with no dragging or decelerating calls.
    EXPECT_EQ(takeEvents(), (Log{"didScroll", "didEndScrollingAnimation"}));
}

TEST_F(UIScrollViewTest, StatusBarTapScrollsTheOneScrollViewToTheTop) {
    scrollView->setContentSize({1024, 3000});
    scrollView->setContentOffset({0, 900});
    driver.tapStatusBar();
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
}

// A button in a list: a touch on it waits while it may become the list's drag.
TEST_F(UIScrollViewTest, ContentTouchesWaitUntilTheyAreNotADrag) {
    scrollView->setContentSize({1024, 3000});
    auto button = std::make_shared<UIButton>(CGRect{{100, 100}, {300, 100}});
    scrollView->addSubview(button);
    // One shared log is both the target object and the list the handlers write to.
    auto heard = std::make_shared<Log>();
    // The first pair is spelled out so that the compiler can deduce the list's element type; the
    // others can then be plain braces.
    for (const auto& [event, name] : {std::pair{UIControlEventTouchDown, "down"}, {UIControlEventTouchDragInside, "inside"},
                                      {UIControlEventTouchUpInside, "upInside"}, {UIControlEventTouchCancel, "cancel"}}) {
        button->addTarget(heard, [heard, name = std::string(name)](UIControl&) { heard->push_back(name); }, event);
    }
    // One touch on the button: it rests for restFirst seconds, moves by move unless that is zero,
    // and lifts. heard lists the button's events in order, and scrolls tells whether the list's
    // vertical offset changed.
    struct Case {
        const char* name;
        bool delays;
        double restFirst;
        CGPoint move;
        Log heard;
        bool scrolls;
    };
    // Just past the delay, so the button has received the touch before the finger moves.
    const double rest = UIScrollView::kContentTouchDelay + UIDriver::kTick;
    // The sideways case ends inside the button: it starts at x 250 and moves 40 to 290, within 100
    // to 400, so the lift counts as upInside. In the last two cases the button already has the
    // touch when the drag begins, so it hears a cancel in place of an upInside.
    const Case cases[] = {
        {"a tap reaches it when the finger lifts", true, UIDriver::kTapDuration, {0, 0}, {"down", "upInside"}, false},
        {"a drag scrolls and it hears nothing", true, 0, {0, -100}, {}, true},
        {"a finger resting reaches it, a drag then cancels", true, rest, {0, -100}, {"down", "cancel"}, true},
        {"a sideways move the list cannot take reaches it at once", true, 0, {40, 0}, {"down", "inside", "upInside"}, false},
        {"without the delay it hears the touch at once", false, 0, {0, -100}, {"down", "cancel"}, true},
    };
    for (const Case& c : cases) {
        // The previous case may have left the list scrolled. The offset must be reset before the
        // button's centre is read, because that point moves with the content.
        scrollView->setContentOffset({0, 0});
        scrollView->setDelaysContentTouches(c.delays);
        heard->clear();
        const CGPoint start = driver.screenCenterOf(*button);
        auto touch = driver.touchDown(start);
        driver.advance(c.restFirst);
        if (c.move != CGPoint{}) driver.touchMove(touch, {start.x + c.move.x, start.y + c.move.y});
        driver.touchUp(touch);
        EXPECT_EQ(*heard, c.heard) << c.name;
        EXPECT_EQ(scrollView->contentOffset().y != 0, c.scrolls) << c.name;
        // Lets any glide or bounce finish, so it cannot move the content during the next case.
        driver.advance(1);
    }
}

// The picture has the size of the scroll view, so at scale 1 it just fills it and at scale s the
// content is 1024s by 704s. Scales are limited to 1 through 2.5.
class UIScrollViewZoomTest : public UIScrollViewTest {
protected:
    std::shared_ptr<UIImageView> picture = std::make_shared<UIImageView>(CGRect{{0, 0}, {1024, 704}});

    UIScrollViewZoomTest() {
        scrollView->addSubview(picture);
        delegate->zoomed = picture;
        scrollView->setMinimumZoomScale(1);
        scrollView->setMaximumZoomScale(2.5);
    }
};

TEST_F(UIScrollViewZoomTest, ZoomToRectFillsTheViewWithTheRectAsFarAsTheScalesAllow) {
    // The rect is half the view in both directions, so filling the view takes scale 2. Its origin
    // (512, 352) lands at (1024, 704) in the scaled content, which becomes the offset.
    scrollView->zoomToRect({{512, 352}, {512, 352}}, false);
    EXPECT_EQ(scrollView->zoomScale(), 2);
    EXPECT_EQ(scrollView->contentSize(), (CGSize{2048, 1408}));
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{1024, 704}));
    EXPECT_EQ(picture->frame(), (CGRect{{0, 0}, {2048, 1408}}));

    takeEvents();
    // Filling the view with 100 by 100 would need a scale of at least 704 / 100 = 7.04, so the
    // maximum of 2.5 applies.
    scrollView->zoomToRect({{0, 0}, {100, 100}}, true);
    EXPECT_EQ(scrollView->zoomScale(), 2) << "an animated zoom starts where it was";
    // Part of the way through, the scale must lie strictly between its start and its end; a jump
    // at either moment would fail here.
    driver.advance(UIScrollView::kAnimationDuration / 3);
    EXPECT_GT(scrollView->zoomScale(), 2);
    EXPECT_LT(scrollView->zoomScale(), 2.5) << "and steps towards its scale";
    EXPECT_EQ(takeEvents().back(), "didScroll");
    driver.advance(UIScrollView::kAnimationDuration);
    EXPECT_EQ(scrollView->zoomScale(), 2.5) << "kept at the maximum";
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
    EXPECT_EQ(takeEvents().back(), "didEndZooming 2.5");

    // Below the minimum, the scale is raised to 1 and the content returns to the size of the view.
    scrollView->setZoomScale(0.5);
    EXPECT_EQ(scrollView->zoomScale(), 1);
    EXPECT_EQ(scrollView->contentSize(), (CGSize{1024, 704}));
}

TEST_F(UIScrollViewZoomTest, PinchZoomsAndTheDelegateSettlesTheScale) {
    // The handler's own zoom ends with another call to it. That call reports scale 2, the test for
    // more than 2 fails, and the chain stops; with >= it would start the same zoom again.
    delegate->onEndZooming = [](UIScrollView& view, CGFloat scale) {
        if (scale > 2) view.setZoomScale(2, true);
    };
    driver.pinch(*scrollView, 3);
    // A pinch by 3 from scale 1 ends at the maximum of 2.5. The correction has been asked for by
    // now but shows no step until the clock advances.
    EXPECT_EQ(takeEvents(), (Log{"willBeginZooming", "didScroll", "didEndZooming 2.5"}));
    EXPECT_EQ(scrollView->zoomScale(), 2.5);
    driver.advance(UIScrollView::kAnimationDuration + UIDriver::kTick);
    EXPECT_EQ(scrollView->zoomScale(), 2);
    // The correction comes from code, so no willBeginZooming precedes it.
    EXPECT_EQ(takeEvents(), (Log{"didScroll", "didEndZooming 2"}));
}

}  // namespace

namespace {

// A paging scroll view of pages that zoom, as photo viewers nest them.
class NestedScrollViewTest : public UIScrollViewZoomTest {
protected:
    // The first of three pages, as large as the visible area, so at scale 1 it has no room to
    // scroll itself.
    std::shared_ptr<UIScrollView> page = std::make_shared<UIScrollView>(CGRect{{0, 0}, {1024, 704}});
    std::shared_ptr<RecordingScrollDelegate> pageDelegate = std::make_shared<RecordingScrollDelegate>();

    // The base fixture has already placed the picture in the outer scroll view and made it the
    // view to zoom. Both are undone first, so that only the page can zoom the picture; otherwise a
    // pinch could have two takers.
    NestedScrollViewTest() {
        picture->removeFromSuperview();
        delegate->zoomed = nullptr;
        scrollView->setPagingEnabled(true);
        scrollView->setContentSize({1024 * 3, 704});
        scrollView->addSubview(page);
        page->addSubview(picture);
        page->setDelegate(pageDelegate);
        pageDelegate->zoomed = picture;
        page->setMinimumZoomScale(1);
        page->setMaximumZoomScale(5);
        // Finishes pending layout before a test sends touches.
        driver.settle();
    }
};

TEST_F(NestedScrollViewTest, APinchZoomsThePageAndLeavesThePagesWhereTheyWere) {
    driver.pinch(*page, 2);
    EXPECT_NEAR(page->zoomScale(), 2, 0.01);
    // The two fingers of the pinch must not count as a drag of the outer scroll view.
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));
}

TEST_F(NestedScrollViewTest, AZoomedPagePansFirstAndAnUnzoomedOneTurns) {
    page->setZoomScale(2);
    // The test assumes nothing about where zooming leaves the page, so the drag is measured from
    // the offset found here.
    const CGPoint zoomedAt = page->contentOffset();
    driver.drag(*page, {centre().x - 200, centre().y});
    EXPECT_EQ(page->contentOffset().x, zoomedAt.x + 200);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{0, 0}));

    // Back at scale 1 the page cannot pan, so the same kind of drag goes to the outer scroll view.
    // 700 points is more than half a page and turns it, while the page's own offset stays 0.
    page->setZoomScale(1);
    driver.drag(*page, {centre().x - 700, centre().y});
    driver.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), (CGPoint{1024, 0}));
    EXPECT_EQ(page->contentOffset(), (CGPoint{0, 0}));
}

}  // namespace
