/*
 * Drives the shared progress overlay inside a test window and checks where it is attached, when it
 * fades and whether it lets touches through. The fixture puts an empty root view in the window and
 * names that window to the application; the tests then raise messages through the shared object
 * and move the clock forward through the driver. The overlay outlives a single test, so teardown
 * has to detach it from the view tree.
 */
#include "Classes/cloudtree/YBProgressShow.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

struct WindowDelegate : UIApplicationDelegate {
    std::shared_ptr<UIWindow> shown;
    std::shared_ptr<UIWindow> window() const override { return shown; }
};

class YBProgressShowTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    std::shared_ptr<WindowDelegate> application = std::make_shared<WindowDelegate>();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    YBProgressShow& progress = YBProgressShow::defaultProgress();
    ProgressHUD& overlay = *progress.progressHUD();

    void SetUp() override {
        application->shown = driver.keyWindow();
        application->shown->setRootViewController(root);
        UIApplication::sharedApplication().setDelegate(application);
    }
    void TearDown() override {
        overlay.removeFromSuperview();
        UIApplication::sharedApplication().setDelegate(nullptr);
    }
};

}  // namespace

// The overlay keeps the size of the screen it was last shown over, so it is
// shown here before its size is read.
TEST_F(YBProgressShowTest, OneOverlayOverTheMainScreen) {
    EXPECT_EQ(&YBProgressShow::defaultProgress(), &progress);
    progress.showText("加载中...", ProgressHUD::kModeIndeterminate, false);
    driver.settle();
    EXPECT_EQ(overlay.superview(), root->view());
    EXPECT_EQ(overlay.bounds(), root->view()->bounds());
}

// The first message is still opaque 0.95 s after it was shown. At 1.35 s the overlay is gone,
// although the second message has then had just 0.85 s, less than the first was given, so a new
// message does not restart a running delay.
TEST_F(YBProgressShowTest, TwoTimedMessagesGoWhenTheFirstDelayRunsOut) {
    progress.showTextHideAfterDelayTime("移动成功", ProgressHUD::kModeText, true, YBProgressShow::kNoticeSeconds);
    EXPECT_EQ(overlay.superview(), root->view());
    EXPECT_EQ(overlay.mode(), ProgressHUD::kModeText);
    EXPECT_EQ(overlay.alpha(), 1);
    driver.advance(0.5);
    progress.showTextHideAfterDelayTime("请先选择文件", ProgressHUD::kModeText, true, YBProgressShow::kNoticeSeconds);
    EXPECT_EQ(overlay.label()->text(), "请先选择文件");
    driver.advance(0.45);
    EXPECT_EQ(overlay.alpha(), 1);
    driver.advance(0.4);
    EXPECT_EQ(overlay.alpha(), 0) << "the first hide ends the second message too";
    // By 2.35 s the second message's own delay has run out as well, and the overlay is still
    // hidden.
    driver.advance(1);
    EXPECT_EQ(overlay.alpha(), 0);
    EXPECT_EQ(overlay.superview(), root->view()) << "it stays in its last host";
}

TEST_F(YBProgressShowTest, BusyStateMovesToTheScreenThatRaisedIt) {
    auto screen = std::make_shared<UIView>(CGRect{{0, 0}, {500, 400}});
    root->view()->addSubview(screen);
    progress.showText("加载中...", ProgressHUD::kModeIndeterminate, false);
    progress.showInView(screen);
    EXPECT_EQ(overlay.superview(), screen);
    // The root's last subview is the screen, so the overlay has moved into it and has not stayed
    // on top of the root.
    EXPECT_EQ(root->view()->subviews().back(), screen);
    driver.advance(5);
    EXPECT_EQ(overlay.alpha(), 1) << "no timed hide for a busy state";
    progress.hide();
    driver.advance(0.35);
    EXPECT_EQ(overlay.alpha(), 0);
}

TEST_F(YBProgressShowTest, TouchesReachTheViewsBelowOnlyWhenAllowed) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{100, 100}, {120, 44}});
    int taps = 0;
    button->addTarget(root, [&](UIControl&) { ++taps; });
    root->view()->addSubview(button);

    // The button was added first, so the overlay raised here lies above it; the last argument
    // decides whether the tap gets through.
    progress.showText("加载中...", ProgressHUD::kModeIndeterminate, false);
    driver.tap(*button);
    EXPECT_EQ(taps, 0);
    progress.showText("移动成功", ProgressHUD::kModeText, true);
    driver.tap(*button);
    EXPECT_EQ(taps, 1);
}
