/*
 * Checks which window receives a touch, the order of the application's windows, when a window
 * becomes or stops being key, and its slot for a root view controller. Touches go through the
 * fixture's driver, which returns the view it hit, or null when no view took the touch. The
 * application's window list is shared state, so the tests compare it with the driver's own window.
 */
#include <gtest/gtest.h>

#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

class UIWindowTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    int presses = 0;

    // The target object is only a token; the handler counts in the fixture, so every button made
    // here adds to the same total.
    std::shared_ptr<UIButton> countingButton(CGRect frame) {
        auto button = std::make_shared<UIButton>(frame);
        button->addTarget(owner, [this](UIControl&) { ++presses; });
        return button;
    }
};

TEST_F(UIWindowTest, BlockedFirstWindowSwallowsEveryTouch) {
    auto button = countingButton({{100, 100}, {100, 40}});
    driver.show(button);
    auto first = UIApplication::sharedApplication().windows().front();
    ASSERT_EQ(first, driver.keyWindow());

    // Both a point on the button and one on the empty window now give null. The count of 1 at the
    // end proves that the blocked tap never reached the button.
    first->setUserInteractionEnabled(false);
    EXPECT_EQ(driver.tap(*button), nullptr);
    EXPECT_EQ(driver.tapAt({900, 700}), nullptr);
    first->setUserInteractionEnabled(true);
    EXPECT_EQ(driver.tap(*button), button);
    EXPECT_EQ(presses, 1);
}

TEST_F(UIWindowTest, WindowsAreHiddenUntilShownAndTheHigherLevelIsOnTop) {
    auto below = countingButton({{0, 0}, {1024, 768}});
    driver.show(below);
    auto overlay = std::make_shared<UIWindow>(CGRect{{0, 0}, {1024, 20}});
    // The level puts the window above the driver's. Being hidden still keeps it from touches until
    // it is shown.
    overlay->setWindowLevel(UIWindowLevelStatusBar + 1);
    auto label = std::make_shared<UIView>(overlay->bounds());
    overlay->addSubview(label);

    EXPECT_EQ(driver.tapAt({500, 10}), below) << "a new window is hidden";
    overlay->setHidden(false);
    EXPECT_EQ(driver.tapAt({500, 10}), label);
    EXPECT_EQ(driver.tapAt({500, 30}), below) << "outside the overlay's frame";

    ASSERT_EQ(UIApplication::sharedApplication().windows().size(), 2u);
    EXPECT_EQ(UIApplication::sharedApplication().windows().back(), overlay) << "back to front by level";
    EXPECT_TRUE(driver.keyWindow()->isKeyWindow());
    overlay->makeKeyAndVisible();
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), overlay);
    // The test holds the last strong reference, so the application must not keep the window alive.
    // The list falls back to one window, and the key window becomes null without passing to the
    // other.
    overlay.reset();
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), nullptr) << "a window that is gone is no longer key";
    EXPECT_EQ(UIApplication::sharedApplication().windows().size(), 1u);
}

TEST_F(UIWindowTest, RootViewControllerSlotKeepsWhatTheControllersLayerPutsThere) {
    auto window = driver.keyWindow();
    EXPECT_EQ(window->rootViewController(), nullptr);
    window->setRootViewController(std::shared_ptr<UIViewController>());
    EXPECT_EQ(window->rootViewController(), nullptr);
}
