/*
 * Checks how turning the device affects the interface, the notifications and the screen's
 * measures. A device turn is mapped to an interface orientation within the supported ones, and
 * listeners are told afterwards, provided that someone has asked for notifications. The shared
 * device and application carry the state, so observers must be removed before the locals they
 * refer to go away.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

class UIDeviceTest : public ::testing::Test {
protected:
    UIDriver driver;
    UIApplication& application = UIApplication::sharedApplication();
};

TEST_F(UIDeviceTest, TurnPostsTheNotificationAfterTheStatusBarFollowedWithinTheSupportedOrientations) {
    std::vector<UIInterfaceOrientation> seen;
    // The observer records the status bar's orientation at the moment of the notification, so a
    // notice posted before the interface had turned would record the old value.
    NotificationCenter::defaultCenter().addObserver(
        &seen, UIDevice::kOrientationDidChangeNotification, &UIDevice::currentDevice(),
        [&](const Notification&) { seen.push_back(application.statusBarOrientation()); });
    UIDevice& device = UIDevice::currentDevice();
    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(application.statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
    // Device and interface landscape are opposite: a device at LandscapeRight gives an interface
    // at LandscapeLeft.
    device.setOrientation(UIDeviceOrientation::LandscapeRight);
    device.setOrientation(UIDeviceOrientation::Portrait);
    device.setOrientation(UIDeviceOrientation::Portrait);
    // The mask has one bit per orientation, at the position of its enum value. Until now Portrait
    // was not allowed, so turning the device there left the interface in landscape.
    application.setSupportedInterfaceOrientations(1u << static_cast<int>(UIInterfaceOrientation::Portrait));
    device.setOrientation(UIDeviceOrientation::FaceUp);
    device.setOrientation(UIDeviceOrientation::Portrait);
    NotificationCenter::defaultCenter().removeObserver(&seen);
    // Five orientations are set but four notices are expected. The first three find LandscapeLeft,
    // and the last finds Portrait, which the new mask allows.
    EXPECT_EQ(seen, (std::vector<UIInterfaceOrientation>{UIInterfaceOrientation::LandscapeLeft,
                                                         UIInterfaceOrientation::LandscapeLeft,
                                                         UIInterfaceOrientation::LandscapeLeft,
                                                         UIInterfaceOrientation::Portrait}));
}

// Turns are heard only between as many begin as end calls; the interface
// turns all the same.
TEST_F(UIDeviceTest, NotificationsComeOnlyWhileSomeoneAsksForThem) {
    UIDevice& device = UIDevice::currentDevice();
    // All bits set, so no turn is held back by the supported orientations.
    application.setSupportedInterfaceOrientations(~0u);
    int heard = 0;
    NotificationCenter::defaultCenter().addObserver(&heard, UIDevice::kOrientationDidChangeNotification, nullptr,
                                                    [&](const Notification&) { ++heard; });
    auto root = std::make_shared<UIViewController>();
    driver.keyWindow()->setRootViewController(root);
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    device.setOrientation(UIDeviceOrientation::Portrait);
    EXPECT_EQ(heard, 0);
    // No begin call has been made, so nothing is heard, but the status bar and the root controller
    // turn just the same.
    EXPECT_EQ(application.statusBarOrientation(), UIInterfaceOrientation::Portrait);
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::Portrait);

    device.beginGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    // Two begins and one end leave one request open, so notifications are still on.
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.setOrientation(UIDeviceOrientation::LandscapeRight);
    EXPECT_EQ(heard, 1);
    device.endGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();  // one too many: still off, not below
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    device.setOrientation(UIDeviceOrientation::Portrait);
    device.beginGeneratingDeviceOrientationNotifications();
    // This shows that the surplus end was not counted: from -1, one begin would only reach 0 and
    // notifications would stay off.
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    // Still 1, as the turn to Portrait came while notifications were off and is not delivered
    // late.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(root->interfaceOrientation(), UIInterfaceOrientation::Portrait);
    NotificationCenter::defaultCenter().removeObserver(&heard);
}

TEST_F(UIDeviceTest, StatusBarShapesTheApplicationFrame) {
    UIScreen& screen = UIScreen::mainScreen();
    EXPECT_EQ(screen.bounds(), (CGRect{{0, 0}, {1024, 768}}));
    // The status bar takes 20 points from the top: the frame starts at y 20 and is 768 - 20 = 748
    // high. Hidden, it gives them back.
    EXPECT_EQ(screen.applicationFrame(), (CGRect{{0, 20}, {1024, 748}}));
    application.setStatusBarHidden(true);
    EXPECT_EQ(screen.applicationFrame(), screen.bounds());
    EXPECT_EQ(application.statusBarFrame(), CGRect{});
    application.setStatusBarStyle(UIStatusBarStyle::BlackTranslucent);
    EXPECT_EQ(static_cast<int>(application.statusBarStyle()), 1);
    screen.setScale(2);
    // The mode is in pixels, 1024 * 2 by 768 * 2, while the bounds are in points.
    EXPECT_EQ(screen.currentMode().size, (CGSize{2048, 1536}));
}
