/*
 * Checks an action sheet's button numbering, its delegate calls and its place among the modal
 * views. Most tests show a sheet, then press a button, tap outside it or dismiss it from code, and
 * compare the strings the recording delegate collected. A press is only queued, so its calls can
 * be read after the driver has settled, while a dismissal from code has reported by the time it
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Exception.h"
#include "platform/ui/ModalViews.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

// Puts the index into each string, so a single vector comparison checks the order, the number and
// the index of the calls together.
class RecordingSheetDelegate : public UIActionSheetDelegate {
public:
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(UIActionSheet&, int index) override {
        calls.push_back("clicked " + std::to_string(index));
    }
    void actionSheetWillDismissWithButtonIndex(UIActionSheet&, int index) override {
        calls.push_back("will dismiss " + std::to_string(index));
    }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet&, int index) override {
        calls.push_back("did dismiss " + std::to_string(index));
    }
};

}  // namespace

class UIActionSheetTest : public ::testing::Test {
protected:
    UIDriver driver;
    std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>();
};

TEST_F(UIActionSheetTest, ButtonsAreNumberedDestructiveFirstOthersThenCancel) {
    UIActionSheet trash(std::nullopt, delegate, "取消", "删除图片", {});
    // Destructive takes 0 and, with no other titles, cancel follows at 1. A missing kind of button
    // answers kNoButton.
    EXPECT_EQ(trash.destructiveButtonIndex(), 0);
    EXPECT_EQ(trash.cancelButtonIndex(), 1);
    EXPECT_EQ(trash.firstOtherButtonIndex(), UIActionSheet::kNoButton);

    UIActionSheet share(std::nullopt, delegate, std::nullopt, std::nullopt,
                        {"邮件分享外链", "复制外链地址", "微博分享外链", "取消分享"});
    EXPECT_EQ(share.buttonTitleAtIndex(2), "微博分享外链");
    EXPECT_EQ(share.cancelButtonIndex(), UIActionSheet::kNoButton);
    EXPECT_EQ(share.firstOtherButtonIndex(), 0);

    UIActionSheet camera(std::nullopt, delegate, "取消", std::nullopt, {"拍照", "打开相册"});
    // The two other titles take 0 and 1, which puts cancel at 2. A button added later goes behind
    // cancel, at 3, so the indexes already handed out stay valid.
    EXPECT_EQ(camera.cancelButtonIndex(), 2);
    EXPECT_EQ(camera.addButtonWithTitle("更多"), 3);
}

TEST_F(UIActionSheetTest, PressReachesTheDelegateOnceThroughTheRunLoop) {
    auto anchor = std::make_shared<UIView>(CGRect{{700, 0}, {44, 44}});
    driver.show(anchor);
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, delegate, "取消", "删除图片",
                                                 std::vector<std::string>{});
    sheet->setTag(1);
    sheet->showFromRect(anchor->bounds(), anchor, true);
    EXPECT_EQ(sheet->anchor(), UIActionSheetAnchor::Rect);
    EXPECT_EQ(sheet->anchorView(), anchor);
    EXPECT_NE(driver.screenText().find("sheet \"\" [删除图片] [取消]"), std::string::npos);

    sheet->tapButtonAtIndex(0);
    // Both presses are accepted before the loop runs, but only the first is reported: after
    // settling, all three calls carry index 0.
    sheet->tapButtonAtIndex(1);
    EXPECT_TRUE(delegate->calls.empty()) << "a press arrives on a later turn";
    driver.settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 0", "will dismiss 0", "did dismiss 0"}));
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    // The sheet's buttons are 0 and 1, so 2 raises at the call itself, even though the sheet is
    // already dismissed.
    EXPECT_THROW(sheet->tapButtonAtIndex(2), Exception);
}

TEST_F(UIActionSheetTest, TapOutsideCancelsAndTheProgramDismissesWithoutAClick) {
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, delegate, std::nullopt, std::nullopt,
                                                 std::vector<std::string>{"邮件外链分享", "复制外链地址", "取消分享"});
    sheet->showInView(driver.keyWindow());
    sheet->tapOutside();
    driver.settle();
    // This sheet has no cancel button, so the tap outside is reported with -1 in all three calls.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked -1", "will dismiss -1", "did dismiss -1"}));

    delegate->calls.clear();
    sheet->showInView(driver.keyWindow());
    // The same sheet can be shown again after a dismissal. No click is recorded here, and the
    // repeated dismissal adds nothing.
    sheet->dismissWithClickedButtonIndex(2, true);
    sheet->dismissWithClickedButtonIndex(2, true);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will dismiss 2", "did dismiss 2"}));
}

TEST_F(UIActionSheetTest, ShowsOverTheAlertsWhicheverCameFirst) {
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, delegate, "取消", std::nullopt,
                                                 std::vector<std::string>{"复制外链地址"});
    sheet->showInView(driver.keyWindow());
    auto alert = std::make_shared<UIAlertView>("提示", "外链已复制", std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                               std::vector<std::string>{});
    alert->show();
    // The sheet was shown first yet is listed after the alert, so the order doesn't follow the
    // time of showing.
    EXPECT_EQ(ModalViews::shown(), (std::vector<std::shared_ptr<UIView>>{alert, sheet}));

    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(ModalViews::isShown(*sheet));
    EXPECT_TRUE(ModalViews::isShown(*alert));
}
