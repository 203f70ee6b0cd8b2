/*
 * Exercises a progress overlay on a 400 × 300 host view: when it appears and goes, how it lays out
 * and draws its box, and how it runs work in the background. Most timing tests call show or hide,
 * advance time to either side of a deadline and read alpha, with the delegate count and the
 * completion count marking the real end. Layout tests force a layout pass before they read frames.
 * Tests that start threads spin the main run loop, because label updates and the end of a task
 * arrive there.
 */
#include "Classes/uikit/ProgressHUD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

#include "Classes/uikit/RoundProgressView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIStringDrawing.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/ViewPicture.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class HiddenRecorder : public ProgressHUDDelegate {
public:
    void hudWasHidden(ProgressHUD&) override { ++told; }
    int told = 0;
};

// Members are built in this order, so host must stay above hud, which is made from it. Making the
// overlay does not add it to the host; SetUp does that.
class ProgressHUDTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<UIView> host = std::make_shared<UIView>(CGRect{{0, 0}, {400, 300}});
    std::shared_ptr<ProgressHUD> hud = ProgressHUD::initWithView(host);
    std::shared_ptr<HiddenRecorder> recorder = std::make_shared<HiddenRecorder>();
    int completions = 0;

    void SetUp() override {
        driver.show(host);
        host->addSubview(hud);
        hud->setDelegate(recorder);
        hud->setCompletionBlock([this] { ++completions; });
    }
    // Runs any pending layout first; a frame read straight after a setter could still be the old
    // one.
    CGRect laidOut(const std::shared_ptr<UIView>& view) {
        hud->layoutIfNeeded();
        return view->frame();
    }
};

}  // namespace

TEST_F(ProgressHUDTest, GraceTimeShowsOnlyWhileATaskRuns) {
    hud->setGraceTime(0.5);
    hud->show(true);
    // Twice the grace time passes, yet nothing appears, because no task is marked as running when
    // it ends.
    driver.advance(1);
    EXPECT_EQ(hud->alpha(), 0);

    hud->setTaskInProgress(true);
    hud->show(false);
    // The two steps stop at 0.45 s and 0.55 s, on either side of the 0.5 s grace time.
    driver.advance(0.45);
    EXPECT_EQ(hud->alpha(), 0);
    driver.advance(0.1);
    EXPECT_EQ(hud->alpha(), 1);
}

TEST_F(ProgressHUDTest, MinimumShowTimeHoldsTheHideBack) {
    hud->setMinShowTime(1);
    hud->show(false);
    driver.advance(0.2);
    hud->hide(false);
    EXPECT_EQ(hud->alpha(), 1);
    // The minimum counts from show, not from hide: 0.2 + 0.75 = 0.95 s is still visible and 1.05 s
    // is gone. Counted from hide, the overlay would stay until 1.2 s.
    driver.advance(0.75);
    EXPECT_EQ(hud->alpha(), 1);
    driver.advance(0.1);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(recorder->told, 1);

    // Without a minimum the hide works within the call itself, with no time advanced afterwards.
    hud->setMinShowTime(0);
    hud->show(false);
    driver.advance(0.2);
    hud->hide(false);
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(ProgressHUDTest, HidingWhatWasNeverShownFinishesAtOnce) {
    // An animated hide is asked for, but with nothing on screen there is no fade to wait for, so
    // delegate and completion are called within this call.
    hud->hide(true);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_TRUE(hud->isFinished());
    EXPECT_EQ(recorder->told, 1);
    EXPECT_EQ(completions, 1);
    hud->hide(false);
    EXPECT_EQ(completions, 1) << "the completion runs once";
}

TEST_F(ProgressHUDTest, AnimatedHideFadesToAlmostNothingBeforeItFinishes) {
    hud->show(false);
    hud->hide(true);
    // The property takes the end value of the animation at once, so it reads 0.02 while the fade
    // still runs. The final 0 comes with the end of the fade, together with the delegate call and
    // the completion.
    EXPECT_FLOAT_EQ(hud->alpha(), 0.02);
    EXPECT_EQ(recorder->told, 0);
    EXPECT_FALSE(hud->showStarted());
    driver.advance(0.35);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(recorder->told, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ProgressHUDTest, DelayedHideAndRemovalOnHide) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    hud->hideAfterDelay(true, 1.0);
    // Checked at 0.95 s, still fully shown; at 1.05 s, fading but still in its superview; and at
    // 1.40 s, removed. Removal waits for the end of the fade.
    driver.advance(0.95);
    EXPECT_EQ(hud->alpha(), 1);
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(hud->alpha(), 0.02);
    EXPECT_TRUE(hud->superview());
    driver.advance(0.35);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_FALSE(hud->superview());
}

TEST_F(ProgressHUDTest, ShowingAgainWhileItFadesKeepsTheNewShowing) {
    hud->show(true);
    driver.advance(1.0);
    hud->hide(true);
    // The second show comes in the middle of the fade. The following second runs past the point
    // where the old fade would have ended, and that end must not hide the new showing.
    driver.advance(0.1);
    hud->show(true);
    driver.advance(1.0);
    EXPECT_EQ(hud->alpha(), 1);
}

TEST_F(ProgressHUDTest, ZoomAnimationsStartAndEndScaled) {
    hud->setAnimationType(ProgressHUD::kAnimationZoomOut);
    hud->show(true);
    // Already the identity right after show, because the transform, too, reads as the animation's
    // end value.
    EXPECT_EQ(hud->transform(), CGAffineTransform::identity());
    hud->hide(true);
    EXPECT_EQ(hud->transform(), CGAffineTransform::makeScale(0.5, 0.5));
}

TEST_F(ProgressHUDTest, LabelChangeWhileShownRecentresTheBox) {
    hud->show(false);
    hud->setLabelText("加载中...");
    const CGRect first = laidOut(hud->label());
    EXPECT_EQ(hud->label()->text(), "加载中...");
    hud->setLabelText("正在加载，请稍候...");
    const CGRect second = laidOut(hud->label());
    const CGSize measured = UIStringDrawing::sizeWithFont("正在加载，请稍候...", hud->labelFont());
    EXPECT_EQ(second.size, measured);
    // Centred in the 400-point host, so a longer text starts further left.
    EXPECT_EQ(second.origin.x, std::round((400 - measured.width) / 2));
    EXPECT_LT(second.origin.x, first.origin.x);
    // The box adds a margin of 20 on both sides of its widest content.
    EXPECT_EQ(hud->size().width, measured.width + 40);
}

TEST_F(ProgressHUDTest, GapsBetweenIndicatorLabelAndDetails) {
    hud->setLabelText("加载中...");
    const CGRect spinner = laidOut(hud->indicator());
    EXPECT_EQ(hud->label()->frame().origin.y, spinner.origin.y + spinner.size.height + 4);

    hud->setMode(ProgressHUD::kModeText);
    const CGRect textOnly = laidOut(hud->label());
    // The box is the label plus 20 above and below, centred in 300. A label 20 high would give a
    // box of 60 with its top at 120, and so start at 140.
    EXPECT_EQ(textOnly.origin.y, std::round((300 - (textOnly.size.height + 40)) / 2) + 20);

    hud->setMode(ProgressHUD::kModeIndeterminate);
    // An empty label must take no gap of its own: the details then sit 4 below the indicator, not
    // 8.
    hud->setLabelText("");
    hud->setDetailsLabelText("详细");
    const CGRect withDetails = laidOut(hud->indicator());
    EXPECT_EQ(hud->detailsLabel()->frame().origin.y, withDetails.origin.y + withDetails.size.height + 4);
}

TEST_F(ProgressHUDTest, SquareBoxWhereItFits) {
    auto content = std::make_shared<UIView>(CGRect{{0, 0}, {80, 40}});
    hud->setCustomView(content);
    hud->setMode(ProgressHUD::kModeCustomView);
    hud->setSquare(true);
    hud->layoutIfNeeded();
    // Content of 80 × 40 plus 20 on every side is 120 × 80; the square setting raises the height
    // to the width.
    EXPECT_EQ(hud->size(), (CGSize{120, 120}));

    // A side of 120 is less than 150 but is still turned down, so the square has to leave some
    // room to the host's edges. The box falls back to 120 × 80.
    host->setFrame({{0, 0}, {400, 150}});
    hud->setNeedsLayout();
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->size(), (CGSize{120, 80}));

    // The minimum applies to width and height separately: 120 rises to 150 and 80 to 100.
    hud->setMinSize({150, 100});
    hud->setNeedsLayout();
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->size(), (CGSize{150, 100}));
}

TEST_F(ProgressHUDTest, ModeChangesSwapTheIndicator) {
    auto firstSpinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator());
    ASSERT_TRUE(firstSpinner);
    EXPECT_TRUE(firstSpinner->isAnimating());

    hud->setMode(ProgressHUD::kModeAnnularDeterminate);
    auto ring = std::dynamic_pointer_cast<RoundProgressView>(hud->indicator());
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isAnnular());
    // The replaced indicator has to leave the view tree, or it would go on being drawn beside the
    // new one.
    EXPECT_FALSE(firstSpinner->superview());
    hud->setMode(ProgressHUD::kModeDeterminate);
    EXPECT_EQ(hud->indicator(), ring);
    EXPECT_TRUE(ring->isAnnular()) << "a ring stays a ring";

    hud->setMode(ProgressHUD::kModeText);
    EXPECT_FALSE(hud->indicator());
    EXPECT_FALSE(ring->superview());
    hud->setMode(ProgressHUD::kModeIndeterminate);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator()));
    // The test still holds the first spinner, so its address cannot be reused and unequal pointers
    // do mean a new object.
    EXPECT_NE(hud->indicator(), firstSpinner);
}

TEST_F(ProgressHUDTest, QuarterProgressDrawsTheSectorFromTwelveToThree) {
    hud->setMode(ProgressHUD::kModeDeterminate);
    // A quarter is the upper right sector. The points sampled below lie about 10.6 from the
    // centre, well within the radius and clear of the sector's edges.
    hud->setProgress(0.25);
    auto pie = std::dynamic_pointer_cast<RoundProgressView>(hud->indicator());
    ASSERT_TRUE(pie);
    EXPECT_FLOAT_EQ(pie->progress(), 0.25);
    const Image picture = ViewPicture::render(*pie);
    // Centre (18.5, 18.5), radius 16.5: inside the sector, and in the three
    // other quarters.
    EXPECT_EQ(TestPictures::pixelAt(picture, 26, 11).a, 255);
    const Rgba track = TestPictures::pixelAt(picture, 11, 11);
    EXPECT_LT(track.a, 60);
    EXPECT_LT(TestPictures::pixelAt(picture, 11, 26).a, 60);
    EXPECT_LT(TestPictures::pixelAt(picture, 26, 26).a, 60);
}

TEST_F(ProgressHUDTest, DrawsTheTranslucentBoxAroundItsContents) {
    hud->setLabelText("加载中...");
    hud->show(false);
    hud->layoutIfNeeded();
    const Image picture = ViewPicture::render(*hud);
    const CGSize box = hud->size();
    const int left = static_cast<int>(std::round((400 - box.width) / 2));
    const int top = static_cast<int>(std::round((300 - box.height) / 2));
    // 0.8 × 255 = 204. The point 12 in from the corner is past the rounding but still inside the
    // 20-point margin, where no label or indicator covers the box.
    EXPECT_EQ(TestPictures::pixelAt(picture, left + 12, top + 12).a, 204) << "black at opacity 0.8";
    EXPECT_EQ(TestPictures::pixelAt(picture, left - 2, top + 12).a, 0);
    EXPECT_LT(TestPictures::pixelAt(picture, left + 1, top + 1).a, 100) << "rounded corner";
}

TEST_F(ProgressHUDTest, ChangesFromAnotherThreadReachTheLabelOnTheMainLoop) {
    // Joined before anything is read, so the text is surely set. The label itself stays empty
    // until the main loop has run.
    std::thread([this] { hud->setLabelText("后台"); }).join();
    EXPECT_EQ(hud->labelText(), "后台");
    EXPECT_EQ(hud->label()->text(), "");
    driver.settle();
    EXPECT_EQ(hud->label()->text(), "后台");
}

TEST_F(ProgressHUDTest, QueueTaskHidesAndCompletesOnTheMainThread) {
    std::atomic<bool> ran = false;
    bool completedOnMain = false;
    hud->showAnimatedWhileExecutingBlock(false, [&] { ran = true; },
                                         [&] { completedOnMain = RunLoop::isMainThread(); });
    EXPECT_EQ(hud->alpha(), 1);
    // The overlay finishes through the main loop, so the test has to run it; ten seconds is just
    // the limit for giving up.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return hud->isFinished(); }, seconds(10)));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(completedOnMain);
    EXPECT_FALSE(hud->taskInProgress());
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(ProgressHUDTest, ThreadTaskRunsOffTheMainThread) {
    // Starts as true so that a task that never ran would fail the check below.
    std::atomic<bool> onMain = true;
    hud->showWhileExecuting([&] { onMain = RunLoop::isMainThread(); }, false);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return hud->isFinished(); }, seconds(10)));
    EXPECT_FALSE(onMain);
    EXPECT_FALSE(hud->indicator()) << "the indicator is let go after the task";
}

TEST_F(ProgressHUDTest, ClassOperationsFindTheTopmostOverlay) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    EXPECT_FALSE(ProgressHUD::HUDForView(view));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(view, false));
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, false), 0u);

    auto first = ProgressHUD::showHUDAddedTo(view, false);
    // A plain view between the two overlays, which the search has to pass over.
    view->addSubview(std::make_shared<UIView>());
    auto second = ProgressHUD::showHUDAddedTo(view, false);
    EXPECT_EQ(ProgressHUD::HUDForView(view), second);
    EXPECT_EQ(ProgressHUD::allHUDsForView(view), (std::vector{first, second}));

    EXPECT_TRUE(ProgressHUD::hideHUDForView(view, false));
    EXPECT_FALSE(second->superview());
    // One is left to count, since the unanimated hide above has already taken the topmost overlay
    // out of the view.
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(view, false), 1u);
    EXPECT_TRUE(ProgressHUD::allHUDsForView(view).empty());
}

TEST_F(ProgressHUDTest, AWindowTurnsItToTheStatusBar) {
    auto& application = UIApplication::sharedApplication();
    const auto before = application.statusBarOrientation();
    application.setStatusBarOrientation(UIInterfaceOrientation::LandscapeRight);
    auto onWindow = ProgressHUD::initWithView(driver.keyWindow());
    EXPECT_EQ(onWindow->rotationTransform(), CGAffineTransform::makeRotation(std::numbers::pi / 2));
    EXPECT_EQ(onWindow->bounds().size, (CGSize{768, 1024}));
    // The orientation belongs to the shared application object and would otherwise carry over into
    // later tests.
    application.setStatusBarOrientation(before);
}

TEST_F(ProgressHUDTest, AnOrientationChangeFollowsTheSuperview) {
    // The overlay was made for 400 × 300. The orientation change makes it take the superview's new
    // size, without any turn.
    host->setFrame({{0, 0}, {300, 400}});
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_EQ(hud->bounds().size, (CGSize{300, 400}));
    EXPECT_EQ(hud->transform(), CGAffineTransform::identity()) << "only a window turns it";
    UIDevice::currentDevice().reset();
}
