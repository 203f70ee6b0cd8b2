/*
 * Drives the paging photo browser through a simulated screen: touches, drags, pinches and clock
 * advances go in through the driver, and the tests read back page views, title, bar alpha and
 * zoom. The fixture owns the window and a root controller, and open() presents a pager over
 * in-memory photos inside a navigation controller, so it has to run before pager or currentPage()
 * is used. Delays are tested by moving the clock to just before and just after the moment
 * something should happen.
 */
#include "Classes/photos/browser/PbPhotoScrollViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// Photos held in memory: the pager needs nothing else to page and zoom.
class HeldPhotos : public PbPhotoBrowserDataSource {
public:
    explicit HeldPhotos(int count) : count_(count) {}
    int numberOfPhotos() const override { return count_; }
    // The index is ignored and the same 400 by 300 picture comes back for each page, so tests tell
    // pages apart by index, frame and title, not by picture.
    UIImageRef imageAtIndex(int) override { return image_; }

private:
    int count_;
    UIImageRef image_ = UIImage::imageWithCGImage(TestPictures::photoLike(400, 300), 1, UIImageOrientation::Up);
};

class PbPhotoScrollViewControllerTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<PbPhotoScrollViewController> pager;

    void SetUp() override {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        MeantClipping::markPhotoScreens(driver.layoutCheck());
        // The root must be in the window before open() presents the pager on it.
        driver.keyWindow()->setRootViewController(root);
        driver.settle();
    }
    void TearDown() override {
        // The window lets go of the controllers before the pager is dropped. The members then go
        // in reverse order of declaration, so the driver outlives both controllers.
        driver.keyWindow()->setRootViewController(nullptr);
        pager.reset();
    }

    // Presents without animation and settles, so the pages can be read as soon as this returns. A
    // second call in one test replaces the pager, which needs the earlier one to be closed first.
    void open(int count, int index) {
        pager = PbPhotoScrollViewController::initWithDataSource(std::make_shared<HeldPhotos>(count), index);
        root->presentModalViewController(std::make_shared<UINavigationController>(pager), false);
        driver.settle();
    }
    // photoViews() has a slot for each photo, and a slot is null while its page is not built. The
    // result lists the filled slots in rising order, so it can be compared with a plain list of
    // indexes.
    std::vector<int> builtPages() const {
        std::vector<int> built;
        for (std::size_t i = 0; i < pager->photoViews().size(); ++i) {
            if (pager->photoViews()[i]) built.push_back(static_cast<int>(i));
        }
        return built;
    }
    // Needs the current page to be built, as the slot is dereferenced unchecked. The reference
    // lasts no longer than the pager keeps that view.
    PbPhotoView& currentPage() { return *pager->photoViews()[static_cast<std::size_t>(pager->currentIndex())]; }
    // Page by page, as swipes go.
    void turnTo(int index) {
        const CGFloat width = pager->pagingScrollView()->bounds().size.width;
        // Going from 9 to 7 sets the offset to 8 widths, then 7, settling each time, so the pager
        // sees the pages between as well.
        for (int at = pager->currentIndex(); at != index;) {
            at += index > at ? 1 : -1;
            pager->pagingScrollView()->setContentOffset({width * at, 0});
            driver.settle();
            // Three is the current page and a neighbour on each side. A failed ASSERT leaves this
            // helper only, not the test that called it.
            ASSERT_LE(builtPages().size(), 3u) << at;
        }
    }
    CGFloat navigationBarAlpha() { return pager->navigationController()->navigationBar()->alpha(); }
};

TEST_F(PbPhotoScrollViewControllerTest, PagesAreBuiltForTheCurrentPhotoAndItsNeighboursOnly) {
    open(10, 9);
    EXPECT_EQ(builtPages(), (std::vector<int>{8, 9})) << "opening at the last photo";
    // The walk ends at index 0, where there is no left neighbour, so two pages remain, as at the
    // other end.
    for (int index : {7, 5, 2, 0}) {
        turnTo(index);
        EXPECT_EQ(pager->currentIndex(), index);
    }
    EXPECT_EQ(builtPages(), (std::vector<int>{0, 1}));
    turnTo(2);
    // The title counts from one, so index 2 reads as 3.
    EXPECT_EQ(pager->title(), "3 of 10");
    const auto& page = *pager->photoViews()[2];
    // A page starts one gap into its slot: the slot of index 2 begins two paging widths along, and
    // the gap is added to that.
    EXPECT_EQ(page.frame().origin.x, pager->pagingScrollView()->bounds().size.width * 2 + PbPhotoScrollViewController::kPageGap);
    EXPECT_EQ(page.frame().size.height, PbPhotoScrollViewController::kPageHeight);
}

TEST_F(PbPhotoScrollViewControllerTest, ASinglePhotoIsOnePageWide) {
    open(1, 0);
    EXPECT_EQ(builtPages(), (std::vector<int>{0}));
    // Content as wide as the view leaves nothing to scroll to.
    EXPECT_EQ(pager->pagingScrollView()->contentSize().width, pager->pagingScrollView()->bounds().size.width);
    EXPECT_EQ(pager->title(), "1 of 1");
}

// The chrome shows on opening and goes after five seconds, when a drag
// starts, or half a second after a single tap, which a second tap within
// that time turns into a zoom instead.
TEST_F(PbPhotoScrollViewControllerTest, TheChromeHidesByItselfOnADragAndOnASingleTap) {
    open(3, 1);
    EXPECT_EQ(navigationBarAlpha(), 1);
    driver.advance(4.9);
    EXPECT_FALSE(pager->isChromeHidden());
    driver.advance(0.2);
    EXPECT_TRUE(pager->isChromeHidden());
    EXPECT_EQ(navigationBarAlpha(), 0);
    EXPECT_EQ(pager->toolbar()->alpha(), 0);

    driver.tap(currentPage());
    driver.advance(0.3);
    EXPECT_TRUE(pager->isChromeHidden()) << "not before half a second";
    driver.advance(0.3);
    EXPECT_FALSE(pager->isChromeHidden());
    // With the bars shown, the same tap hides them. The 0.6 seconds are past the tap's delay but
    // far short of the five-second hide, so the tap must be the cause.
    driver.tap(currentPage());
    driver.advance(0.6);
    EXPECT_TRUE(pager->isChromeHidden());

    pager->showChrome();
    // The delegate method is called directly, so the start of a drag is enough, with no movement.
    pager->scrollViewWillBeginDragging(*pager->pagingScrollView());
    EXPECT_TRUE(pager->isChromeHidden());
}

TEST_F(PbPhotoScrollViewControllerTest, ADoubleTapZoomsToTheMaximumAtThePointAndASecondZoomsBack) {
    open(3, 1);
    // Waits out the five-second hide, so a toggle by the first tap would show up as visible bars.
    driver.advance(6);
    ASSERT_TRUE(pager->isChromeHidden());
    PbPhotoView& page = currentPage();
    const CGPoint tapped = driver.screenPointIn(page, {300, 200});
    driver.touchUp(driver.touchDown(tapped, 1));
    // The clock does not move between the two taps, so the second comes while the first is still
    // waiting out its delay.
    driver.touchUp(driver.touchDown(tapped, 2));
    // A second covers the zoom and also outlasts the half second of a single tap, so a toggle
    // still pending would have happened by the checks below.
    driver.advance(1);
    EXPECT_TRUE(page.isZoomed());
    EXPECT_EQ(page.zoomScale(), PbPhotoView::kMaximumZoomScale);
    // The bounds are in zoomed coordinates. Dividing the middle by the scale gives the point on
    // the unzoomed page, which should be the tapped 300, 200.
    const CGRect shown = page.bounds();
    EXPECT_NEAR(CGRectGetMidX(shown) / page.zoomScale(), 300, 1) << "the tapped point stays in the middle";
    EXPECT_NEAR(CGRectGetMidY(shown) / page.zoomScale(), 200, 1);
    EXPECT_TRUE(pager->isChromeHidden()) << "the first tap of the pair did not toggle the chrome";

    driver.doubleTap(page);
    driver.advance(1);
    EXPECT_FALSE(page.isZoomed());
    EXPECT_TRUE(pager->isChromeHidden());

    driver.pinch(page, 2);
    driver.advance(1);
    EXPECT_TRUE(page.isZoomed());
    // Page 1 stays built as the neighbour of page 2, so the reference still holds and the same
    // view is met again on the way back.
    turnTo(2);
    turnTo(1);
    driver.advance(1);
    EXPECT_FALSE(page.isZoomed()) << "coming back to a built page resets its zoom";
}

// The page lies in the paging view: a zoomed page takes the drag and pans,
// an unzoomed one, which cannot move, leaves it to the pager.
TEST_F(PbPhotoScrollViewControllerTest, ADragPansAZoomedPageAndTurnsAnUnzoomedOne) {
    open(3, 1);
    PbPhotoView& page = currentPage();
    const CGPoint centre = driver.screenCenterOf(page);
    page.setZoomScale(3);
    const CGPoint zoomedAt = page.contentOffset();
    // The finger goes 300 to the left, so the zoomed page's own offset grows while the pager stays
    // at index 1.
    driver.drag(page, {centre.x - 300, centre.y});
    driver.advance(1);
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_GT(page.contentOffset().x, zoomedAt.x);

    page.setZoomScale(page.minimumZoomScale());
    // At the minimum scale the drag reaches the pager, which must come to rest exactly on the slot
    // of page 2, two widths along.
    driver.drag(page, {centre.x - 700, centre.y});
    driver.advance(1);
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(pager->pagingScrollView()->contentOffset().x, pager->pagingScrollView()->bounds().size.width * 2);
}

TEST_F(PbPhotoScrollViewControllerTest, ARotationKeepsTheCentreAndScaleOfAZoomedPage) {
    open(3, 1);
    PbPhotoView& page = currentPage();
    page.setZoomScale(3);
    page.setContentOffset({1000, 700});
    // Read before the rotation, because the same method answers for the new layout afterwards. The
    // scale must match exactly, the centre to within half a point.
    const CGPoint centre = page.pointToCenterAfterRotation();
    pager->willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft, 0);
    EXPECT_EQ(page.zoomScale(), 3);
    EXPECT_EQ(page.maximumZoomScale(), PbPhotoView::kMaximumZoomScale);
    EXPECT_NEAR(page.pointToCenterAfterRotation().x, centre.x, 0.5);
    EXPECT_NEAR(page.pointToCenterAfterRotation().y, centre.y, 0.5);
    EXPECT_TRUE(pager->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(pager->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}

// The bars hide at five seconds. A press on the shown "返回" closes the
// pager, even when the bars hide before the finger lifts; a press just
// after they hid lands on the photo that lies under the translucent bar and
// brings them back, so the button shows again.
TEST_F(PbPhotoScrollViewControllerTest, BackClosesWhileShownAndATapWhereItStoodBringsTheBarsBack) {
    constexpr double kPressSeconds = 0.1;
    struct Case {
        double pressAt;
        bool closes;
    };
    // With bars that hide at 5 seconds and a press of 0.1, the first finger goes down at 4.99 and
    // lifts at 5.09, after the hide. The second goes down at 5.01, when the bars are already gone.
    for (const Case& c : {Case{PbPhotoScrollViewController::kChromeSeconds - 0.01, true},
                          Case{PbPhotoScrollViewController::kChromeSeconds + 0.01, false}}) {
        SCOPED_TRACE(c.pressAt);
        open(3, 1);
        // Taken while the bars show, so the same screen point can be pressed after they have gone.
        const CGPoint back = driver.screenCenterOf(*pager->navigationItem().leftBarButtonItem()->view());
        driver.advance(c.pressAt);
        const auto finger = driver.touchDown(back);
        driver.advance(kPressSeconds);
        driver.touchUp(finger);
        // A tap that landed on the photo acts only after the single-tap delay, so the result is
        // not read before that.
        driver.advance(PbPhotoView::kSingleTapDelay);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.closes);
        if (c.closes) continue;
        EXPECT_FALSE(pager->isChromeHidden());
        driver.tapAt(back);
        driver.settle();
        EXPECT_FALSE(root->presentedViewController()) << "the button shows again and closes";
    }
}

}  // namespace
