/*
 * Sets a split view with a 207 point master column as the window's root and checks its layout, its
 * appearance callbacks and the hiding of the master in portrait. Both sides are navigation
 * controllers around recording screens that share one log, and a test empties that log as it reads
 * it. The recording delegate remembers the bar button item it was given when the master hid and
 * compares it when the master comes back. Whether the screens can turn to portrait is chosen when
 * they are made, since they decide whether the split view turns at all.
 */
#include "platform/ui/controllers/UISplitViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/controllers/UIPopoverController.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/ui/RecordingViewController.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::RecordingViewController;

namespace {

using Log = std::vector<std::string>;

class RecordingSplitDelegate : public UISplitViewControllerDelegate {
public:
    Log events;
    UIBarButtonItemRef item;

    void splitViewControllerWillHideViewController(UISplitViewController&, UIViewController&,
                                                   const UIBarButtonItemRef& barButtonItem,
                                                   const std::shared_ptr<UIPopoverController>& popover) override {
        events.push_back(popover ? "willHide with popover" : "willHide");
        // Kept for the later show call, which has to hand back this very item so that a program
        // can take it out of its bar.
        item = barButtonItem;
    }
    void splitViewControllerWillShowViewController(UISplitViewController&, UIViewController&,
                                                   const UIBarButtonItemRef& barButtonItem) override {
        // Compares pointers: an equal looking but different item would log the plain text and fail
        // the test.
        events.push_back(barButtonItem == item ? "willShow invalidating the item" : "willShow");
    }
};

class UISplitViewControllerTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<RecordingViewController> master = make("master");
    std::shared_ptr<RecordingViewController> home = make("home");
    std::shared_ptr<UINavigationController> masterNavigation = std::make_shared<UINavigationController>(master);
    std::shared_ptr<UISplitViewController> split = std::make_shared<UISplitViewController>();

    UISplitViewControllerTest() {
        split->setViewControllers({masterNavigation, std::make_shared<UINavigationController>(home)});
        split->setMasterColumnWidth(207);
        driver.keyWindow()->setRootViewController(split);
        log->clear();
    }

    // Screens refuse portrait unless told otherwise, so a test of the hidden master has to pass
    // false.
    std::shared_ptr<RecordingViewController> make(const std::string& name, bool landscapeOnly = true) {
        return std::make_shared<RecordingViewController>(name, log, landscapeOnly);
    }
    Log takeLog() { return std::exchange(*log, {}); }
};

TEST_F(UISplitViewControllerTest, MasterColumnAndDetailSideShareTheScreen) {
    EXPECT_EQ(masterNavigation->view()->frame(), (CGRect{{0, 0}, {207, 748}}));
    // One point separates the sides: 207 + 1 = 208, and 208 + 816 fills the width of 1024.
    EXPECT_EQ(split->viewControllers()[1]->view()->frame(), (CGRect{{208, 0}, {816, 748}}));
    // master is not a direct child; the split view is found through the navigation controller
    // around it.
    EXPECT_EQ(master->splitViewController(), split);
    EXPECT_EQ(master->appearance(), UIViewControllerAppearance::Appeared);
    EXPECT_EQ(home->appearance(), UIViewControllerAppearance::Appeared);
}

TEST_F(UISplitViewControllerTest, WhatTheDetailLaysOutPastItsPaneLeavesTheMasterColumnShowing) {
    master->view()->setBackgroundColor(UIColor::redColor());
    // The detail starts at x 208, so the picture covers 203 to 303 of the window and sticks out 5
    // points over the master's side.
    auto picture = std::make_shared<UIView>(CGRect{{-5, 60}, {100, 100}});
    picture->setBackgroundColor(UIColor::blueColor());
    home->view()->addSubview(picture);
    const auto shot = ScreenSnapshot::image();
    // The image is followed through in the lines below, so the test has to end here without one.
    ASSERT_TRUE(shot);
    // The point at 204 lies within the overhang, yet it must show the master's red. At 210 the
    // picture is inside its own pane and shows blue.
    EXPECT_EQ(shot->bitmap().pixel(204, 150), 0xFFFF0000u) << "the master column's edge";
    EXPECT_EQ(shot->bitmap().pixel(210, 150), 0xFF0000FFu) << "the picture in the detail pane";
}

TEST_F(UISplitViewControllerTest, ReplacingTheDetailMakesTheOldOneDisappearAndTheNewOneAppear) {
    auto music = make("music");
    auto detail = std::make_shared<UINavigationController>(music);
    // Held here so that its view can still be checked after the split view has let go of it.
    auto oldDetail = split->viewControllers()[1];
    split->setViewControllers({masterNavigation, detail});

    // The old detail has finished disappearing before the new screen even loads. master logs
    // nothing, since its controller is the same in both lists.
    EXPECT_EQ(takeLog(), (Log{"home willDisappear", "home didDisappear", "music load", "music willAppear",
                              "music didAppear"}));
    EXPECT_EQ(detail->view()->frame(), (CGRect{{208, 0}, {816, 748}}));
    EXPECT_EQ(oldDetail->view()->superview(), nullptr);
    EXPECT_EQ(split->viewControllers()[1], detail);
}

TEST_F(UISplitViewControllerTest, FullScreenSignInOverTheSplitViewHidesBothSidesUntilItCloses) {
    auto signIn = make("signIn");
    split->presentViewController(std::make_shared<UINavigationController>(signIn), false);
    // The covering screen goes first in both halves, followed by master and home in column order.
    EXPECT_EQ(takeLog(), (Log{"signIn load", "signIn willAppear", "master willDisappear", "home willDisappear",
                              "signIn didAppear", "master didDisappear", "home didDisappear"}));

    // Asked from the inner screen, the presenter is found through the navigation controller around
    // it, and the dismissal is sent there.
    signIn->presentingViewController()->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(takeLog(), (Log{"signIn willDisappear", "master willAppear", "home willAppear", "signIn didDisappear",
                              "master didAppear", "home didAppear"}));
}

TEST_F(UISplitViewControllerTest, MasterHidesInPortraitOnlyWhenEveryScreenTurns) {
    auto delegate = std::make_shared<RecordingSplitDelegate>();
    split->setDelegate(delegate);
    // Sets every bit of the application's mask, which leaves the refusal to the screens
    // themselves.
    UIApplication::sharedApplication().setSupportedInterfaceOrientations(~0u);

    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_TRUE(delegate->events.empty()) << "the landscape-only screens refuse to turn";

    // Both sides are replaced, because a single screen that stays with landscape would hold the
    // split view back.
    split->setViewControllers({std::make_shared<UINavigationController>(make("any", false)),
                               std::make_shared<UINavigationController>(make("other", false))});
    // The device was left at portrait by the refused turn, so it goes through landscape first and
    // the next line is a real change.
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeRight);
    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_EQ(delegate->events, (Log{"willHide with popover"}));
    EXPECT_TRUE(split->isMasterHidden());
    // With the column gone, the detail moves from x 208 to the left edge.
    EXPECT_EQ(split->viewControllers()[1]->view()->frame().origin.x, 0);

    UIDevice::currentDevice().setOrientation(UIDeviceOrientation::LandscapeLeft);
    // The events add up over the whole test, so the earlier hide is still listed ahead of the
    // show.
    EXPECT_EQ(delegate->events, (Log{"willHide with popover", "willShow invalidating the item"}));
    EXPECT_FALSE(split->isMasterHidden());
}

}  // namespace
