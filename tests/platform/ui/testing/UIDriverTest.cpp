/*
 * Tests the driver that the other UI tests lean on: looking up views, advancing the manual clock,
 * answering alerts, typing, and refusing impossible actions. Misuse, such as touching a view that
 * is not on the screen, is expected to throw std::logic_error rather than pass unnoticed. The last
 * test checks that work left over by one driver does not reach the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

TEST(UIDriverTest, FindsShownViewsByTagClassTextAndLabelFrontWindowFirst) {
    UIDriver driver;
    auto name = std::make_shared<UILabel>(CGRect{{0, 0}, {100, 20}});
    name->setText("当前账号:");
    name->setTag(101);
    auto hidden = std::make_shared<UILabel>();
    hidden->setText("hidden");
    hidden->setHidden(true);
    auto labelled = std::make_shared<UIView>();
    labelled->setAccessibilityLabel("header");
    // The casts give the list elements one common type, without which the braced list would not
    // compile.
    for (const auto& view : {std::static_pointer_cast<UIView>(name), std::static_pointer_cast<UIView>(hidden),
                             labelled}) {
        driver.show(view);
    }
    auto overlay = std::make_shared<UIWindow>(CGRect{{0, 0}, {1024, 20}});
    // One level above the status bar puts this window in front of the driver's own, so its label
    // should win the text search although both labels read the same.
    overlay->setWindowLevel(UIWindowLevelStatusBar + 1);
    overlay->setHidden(false);
    auto status = std::make_shared<UILabel>();
    status->setText("当前账号:");
    overlay->addSubview(status);

    EXPECT_EQ(driver.viewWithTag(101), name);
    EXPECT_EQ(driver.viewWithText("当前账号:"), status) << "the front window first";
    EXPECT_EQ(driver.viewWithText("hidden"), nullptr);
    EXPECT_EQ(driver.viewWithAccessibilityLabel("header"), labelled);
    // Counts name and status across both windows; the hidden label is left out.
    EXPECT_EQ(driver.findAll<UILabel>().size(), 2u);
    EXPECT_EQ(driver.find<UILabel>([](const UILabel& label) { return label.tag() == 101; }), name);
}

TEST(UIDriverTest, AdvanceRunsTimersStepByStepOnTheManualClock) {
    UIDriver driver;
    std::vector<int> fired;
    // The inner timer is set at 0.3 and due at 0.5. The two advances end at 0.29 and 0.79, so both
    // timers must fire in the second one. If the clock jumped straight to 0.79 before running
    // timers, the inner one would be due only at 0.99 and would be missed.
    RunLoop::main().performAfter(seconds(0.3), [&] {
        fired.push_back(1);
        RunLoop::main().performAfter(seconds(0.2), [&] { fired.push_back(2); });
    });
    driver.advance(0.29);
    EXPECT_TRUE(fired.empty());
    driver.advance(0.5);
    EXPECT_EQ(fired, (std::vector<int>{1, 2})) << "a timer set by a timer fires within the same advance";
}

TEST(UIDriverTest, AlertsAreReadAndAnsweredThroughTheScreen) {
    UIDriver driver;
    auto alert = std::make_shared<UIAlertView>("提示", "登录失败", std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                               std::vector<std::string>{});
    alert->show();
    EXPECT_EQ(driver.screenText(), "alert \"提示\" \"登录失败\" [确定]\n");
    driver.pressAlertButton("确定");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The alert has gone, so there is no button left to press.
    EXPECT_THROW(driver.pressAlertButton("确定"), std::logic_error);
}

TEST(UIDriverTest, TouchingAViewOffTheScreenIsATestMistake) {
    UIDriver driver;
    auto loose = std::make_shared<UIView>(CGRect{{0, 0}, {10, 10}});
    // The view was never added to a window. The typeText below fails for a similar reason: no
    // field has the focus.
    EXPECT_THROW(driver.tap(*loose), std::logic_error);
    EXPECT_THROW(driver.typeText("x"), std::logic_error);
}

TEST(UIDriverTest, TypesIntoTheFieldOfAShownAlert) {
    UIDriver driver;
    auto alert = std::make_shared<UIAlertView>("新建文件夹", "\n", std::weak_ptr<UIAlertViewDelegate>(), "取消",
                                               std::vector<std::string>{"确认"});
    auto name = alert->addTextField(false);
    // The field exists as soon as it is added, but it can be typed into only once the alert is on
    // the screen.
    EXPECT_THROW(driver.typeInto(*name, "x"), std::logic_error) << "not shown yet";
    alert->show();
    driver.typeInto(*name, "照片");
    EXPECT_EQ(name->text(), "照片");
    // The dump marks the field that has the focus with "editing".
    EXPECT_NE(driver.screenText().find("\"照片\" editing"), std::string::npos) << driver.screenText();
}

TEST(UIDriverTest, AnimationsLeftRunningByATestEndWithItsDriver) {
    // Declared outside the inner block because the completion closure refers to it and could
    // otherwise outlive it.
    int completions = 0;
    {
        UIDriver driver;
        auto view = std::make_shared<UIView>();
        UIView::animateWithDuration(1.0, [&] { view->setAlpha(0); }, [&](bool) { ++completions; });
    }
    UIDriver next;
    // Two seconds is well past the one-second animation, so a leftover would have completed by
    // now. A count of 0 shows that it was dropped, not finished early.
    next.advance(2.0);
    EXPECT_EQ(completions, 0);
}
