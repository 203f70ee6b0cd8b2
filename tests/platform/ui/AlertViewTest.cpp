/*
 * Drives alerts through show, press and dismiss, and checks the shared list of visible alerts
 * after each step. A recording delegate notes which button was pressed and whether the alert was
 * still up at that moment. Since the list is static, it outlives a single test and the fixture
 * clears it.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"

namespace {

class RecordingDelegate : public AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) override {
        pressed.emplace_back(alertView.title(), buttonIndex);
        // Captured during the call, because the order of telling and dismissing cannot be seen
        // afterwards.
        stillVisibleWhenTold = alertView.isVisible();
    }
    std::vector<std::pair<std::string, int>> pressed;
    bool stillVisibleWhenTold = false;
};

class AlertViewTest : public testing::Test {
protected:
    // Alerts left showing would otherwise be counted by the next test.
    void TearDown() override { AlertView::dismissAll(); }
};

}  // namespace

TEST_F(AlertViewTest, ShowsTitleMessageAndButtonsCancelFirst) {
    auto alert = AlertView::make("Title", "Message", {}, "取消", {"确定"});
    alert->show();
    // Showing an alert that is already up must not list it twice.
    alert->show();
    auto visible = AlertView::visibleAlerts();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0]->message(), "Message");
    EXPECT_EQ(visible[0]->numberOfButtons(), 2);
    EXPECT_EQ(visible[0]->cancelButtonIndex(), 0);
    EXPECT_EQ(visible[0]->buttonTitleAtIndex(1), "确定");
    // The two buttons have indexes 0 and 1, so 2 lies past the end and gives an empty title.
    EXPECT_EQ(visible[0]->buttonTitleAtIndex(2), "");
    EXPECT_EQ(AlertView::make("", "", {}, std::nullopt, {"OK"})->cancelButtonIndex(), -1);
}

TEST_F(AlertViewTest, PressingTellsTheDelegateThenDismisses) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto first = AlertView::make("first", "", delegate, "OK");
    auto second = AlertView::make("second", "", delegate, "取消", {"确定"});
    first->show();
    second->show();
    // Index 0 is the cancel button, so 1 is the first of the other buttons.
    second->pressButtonAtIndex(1);
    EXPECT_EQ(delegate->pressed, (std::vector<std::pair<std::string, int>>{{"second", 1}}));
    EXPECT_TRUE(delegate->stillVisibleWhenTold);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts()[0], first);
}

TEST_F(AlertViewTest, AGoneDelegateIsSkippedAndDismissingTellsNoOne) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto alert = AlertView::make("t", "m", delegate, "OK");
    alert->show();
    // Dismissing from code takes a button index too, but does not count as a press.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_TRUE(delegate->pressed.empty());
    EXPECT_FALSE(alert->isVisible());

    // The test keeps no pointer to this delegate, and the press must still dismiss the alert.
    auto orphan = AlertView::make("t", "m", std::make_shared<RecordingDelegate>(), "OK");
    orphan->show();
    orphan->pressButtonAtIndex(0);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}
