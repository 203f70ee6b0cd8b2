// The first-run guide: the indicator that follows the pages, the start
// button that only a rest on the fourth page brings, the two ways it ends,
// and the first-run key that outlives a restart.

#include "Classes/shell/NewUserGuideViewController.h"

#include <gtest/gtest.h>

#include "Classes/shell/signin/UserLoginViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/MeantClipping.h"
#include "support/graphics/TestPictures.h"
#include "support/app/TransferScreenFixture.h"

using namespace velora;
using namespace velora::app;
using testsupport::TestPictures;

namespace {

// The corner plus half the size of the button, 728 + 115 = 843 and 580 + 50 = 630, measured in the
// guide's view and not in the scrolled content.
constexpr CGPoint kStartButtonCentre{728 + 115, 580 + 50};

// Shows the guide over a plain host controller, set up as on a first run. The guide is created
// with the fixture but loads its view when presented, so a test can still change the session
// before that.
class NewUserGuideViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<NewUserGuideViewController> guide =
        std::make_shared<NewUserGuideViewController>(NewUserGuideViewController::kNibName);

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markFirstRunGuide(screenDriver.layoutCheck());
        // Offsets between pages leave two pages cut by the screen's edges.
        screenDriver.layoutCheck().markMeantToClipWhere(
            [this](const UIView& view) { return guide->scrollView() && view.superview() == guide->scrollView(); });
        session.setIsNewUser(false);
        // Has to be written before the guide loads, since loading is what turns the key to "0".
        UserDefaults::standardUserDefaults().setObject(Value("1"), NewUserGuideViewController::kFirstRunKey);
        screenDriver.keyWindow()->setRootViewController(host);
        screenDriver.settle();
    }
    void TearDown() override {
        // The session is shared, and the test that opens the guide from the settings leaves this
        // flag set.
        session.setIsNewUser(false);
        screenDriver.keyWindow()->setRootViewController(nullptr);
        TransferScreenFixture::TearDown();
    }

    // As the home screen opens it on a first run.
    std::shared_ptr<UINavigationController> presentFirstRun() {
        auto navigation = std::make_shared<UINavigationController>(guide);
        host->presentViewController(navigation, false);
        screenDriver.settle();
        return navigation;
    }
    UIScrollView& pages() { return *guide->scrollView(); }
    CGFloat indicatorX() { return guide->imageNumImage()->frame().origin.x; }
    // Whole steps of the driver's, so that the last one is as fast.
    void flickToNextPage() {
        // The finger moves 300 points, less than half of a 1024-point page, so it is the speed and
        // not the distance that turns the page. The second that follows lets the scroll view come
        // to rest.
        const CGPoint centre = screenDriver.screenCenterOf(pages());
        screenDriver.dragWithVelocity(pages(), {centre.x - 300, centre.y}, 1500);
        screenDriver.advance(1);
    }
    // Counts buttons instead of looking for one, because each rest on the fourth page adds
    // another.
    std::size_t startButtons() {
        std::size_t buttons = 0;
        for (const auto& view : pages().subviews()) buttons += std::dynamic_pointer_cast<UIButton>(view) != nullptr;
        return buttons;
    }
    // Taps a fixed place on the screen: it hits the button if the fourth page is showing and the
    // button is there, and the page's picture otherwise.
    void tapStart() { screenDriver.tapAt(screenDriver.screenPointIn(*guide->view(), kStartButtonCentre)); }
};

TEST_F(NewUserGuideViewControllerTest, SetsUpItsPagesAndEndsTheFirstRunForGoodAsItLoads) {
    const auto navigation = presentFirstRun();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(pages().isPagingEnabled());
    EXPECT_FALSE(pages().showsHorizontalScrollIndicator());
    // Four pages of 1024 points each.
    EXPECT_EQ(pages().contentSize(), (CGSize{4096, 500}));
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey(NewUserGuideViewController::kFirstRunKey), Value("0"))
        << "read again as after a restart";
    EXPECT_TRUE(guide->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(guide->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}

TEST_F(NewUserGuideViewControllerTest, TheIndicatorFollowsTheOffsetAndSettlesOnTheWholePage) {
    presentFirstRun();
    // Pairs of offset and expected indicator position. Within the pages the indicator moves 43
    // points per 1024, so 3072 gives 3 × 43 = 129. An offset left of the first page is held at 0,
    // and 5000, beyond the last page, is expected at 688, which that ratio does not give.
    const std::pair<CGFloat, CGFloat> whileScrolling[] = {{-10, 0}, {0, 0}, {1024, 43}, {3072, 129}, {5000, 688}};
    for (const auto& [offset, x] : whileScrolling) {
        pages().setContentOffset({offset, 0});
        EXPECT_EQ(indicatorX(), x) << offset;
        EXPECT_EQ(guide->imageNumImage()->frame().size, (CGSize{1024, 768}));
    }
    pages().setContentOffset({1536.7, 0});
    // Setting the offset in code causes no deceleration, so its end is reported by hand; the
    // indicator then needs its duration to arrive.
    guide->scrollViewDidEndDecelerating(pages());
    screenDriver.advance(NewUserGuideViewController::kIndicatorDuration);
    EXPECT_EQ(indicatorX(), 64) << "1536 × 43 / 1024, the remainder dropped";
}

TEST_F(NewUserGuideViewControllerTest, OnlyARestOnTheFourthPageBringsTheStartButtonAndOnAFirstRunItOpensTheSignIn) {
    const auto navigation = presentFirstRun();
    // Real flicks, so the scroll view also comes to rest on the second and third pages, and
    // neither rest may bring the button.
    flickToNextPage();
    flickToNextPage();
    EXPECT_EQ(pages().contentOffset().x, 2048);
    EXPECT_EQ(startButtons(), 0u);
    // Jumps to the fourth page without a rest: the indicator follows at once, but the button has
    // to stay away.
    pages().setContentOffset({3072, 0});
    EXPECT_EQ(indicatorX(), 129);
    tapStart();
    EXPECT_EQ(navigation->topViewController(), guide) << "no button before the scroll view rests";

    // Goes back one page so that the fourth can be reached again by a flick that ends in a real
    // rest.
    pages().setContentOffset({2048, 0});
    flickToNextPage();
    EXPECT_EQ(pages().contentOffset().x, 3072);
    EXPECT_EQ(indicatorX(), 129);
    ASSERT_EQ(startButtons(), 1u);
    // The fourth page dot, at 447.5 + 3 × 43 on the dots' row.
    const CGPoint dot = screenDriver.screenPointIn(*guide->view(), {576, 720});
    // Reads the composed screen, which shows that the indicator's picture lands on the dot and not
    // just that its frame is right. The tolerance of 12 leaves room for blending at the half-point
    // position 576.5.
    const auto pixel = TestPictures::pixelAt(*ScreenSnapshot::image(), static_cast<int>(dot.x), static_cast<int>(dot.y));
    EXPECT_TRUE(TestPictures::near(pixel, TestPictures::opaque(0x0099E6), 12)) << "the indicator's dot: " << pixel;

    tapStart();
    screenDriver.advance(UINavigationController::kTransitionDuration);
    EXPECT_NE(std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController()), nullptr);
    // The sign-in is pushed inside the guide's navigation controller, so what the host presents
    // stays the same.
    EXPECT_EQ(host->presentedViewController(), navigation);
}

TEST_F(NewUserGuideViewControllerTest, OpenedFromTheSettingsItClosesAndTheSessionStillSaysSo) {
    // Despite its name, the flag being true stands here for an opening from the settings, where
    // the start button closes the guide instead of leading to the sign-in.
    session.setIsNewUser(true);
    host->presentViewController(guide, false);
    screenDriver.settle();
    pages().setContentOffset({3072, 0});
    // The second rest puts a button exactly over the first, and the layout check has to be told
    // that this overlap is expected.
    screenDriver.layoutCheck().markMeantToClipWhere(
        [](const UIView& view) { return view.frame() == NewUserGuideViewController::kStartButtonFrame; });
    guide->scrollViewDidEndDecelerating(pages());
    guide->scrollViewDidEndDecelerating(pages());
    EXPECT_EQ(startButtons(), 2u) << "one more with each rest, over each other";

    // One tap is enough to close the guide, even with two buttons in the same place.
    tapStart();
    screenDriver.advance(UIViewController::kModalTransitionDuration);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_TRUE(session.isNewUser());
}

}  // namespace
