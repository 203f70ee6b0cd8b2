/*
 * Checks which controls TapReach reports as missed when a tap lands where they show. A table of
 * scenes compares the titles of the reported buttons with the expected ones, and an empty list
 * means that nothing in the scene should be reported. Two further tests check the wording of the
 * driver's report and that nothing is reported while an alert is up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/testing/TapReach.h"
#include "platform/ui/testing/UIDriver.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

std::shared_ptr<UIButton> button(const std::string& title, CGRect frame) {
    auto made = UIButton::buttonWithType(UIButtonType::Custom);
    made->setTitle(title);
    made->setFrame(frame);
    return made;
}

// A plain coloured view that the scenes use as a toolbar, as a container and as a covering panel.
std::shared_ptr<UIView> bar(CGRect frame) {
    auto made = std::make_shared<UIView>(frame);
    made->setBackgroundColor(UIColor::grayColor());
    return made;
}

// The titles of the controls a tap misses.
std::vector<std::string> missed() {
    std::vector<std::string> titles;
    for (const auto& finding : TapReach::findings()) {
        // The unchecked cast holds only because the scenes put in no controls other than buttons.
        // A scene with another kind of control would need a different way to name it.
        titles.push_back(std::static_pointer_cast<UIButton>(finding.control)->currentTitle());
    }
    return titles;
}

struct Scene {
    const char* what;
    // Puts what the case needs into the pane (1024 x 768, on the screen).
    std::function<void(UIView& pane)> build;
    std::vector<std::string> missed;
};

}  // namespace

TEST(TapReachTest, FindsTheControlsATapWhereTheyShowWouldMiss) {
    const std::vector<Scene> scenes{
        {"a bar laid out for a wider pane, flexibly wide, shrinks with it: its right button shows past its end",
         [](UIView& pane) {
             // The host starts at the full 1024 and shrinks to 816 only after the bar is in place.
             // The bar gives up the same 208 points, from 818 to 610, while its buttons stay put.
             // "上传" ends at 82 and is still inside, but "多选" starts at 750, beyond the bar's new
             // end.
             auto host = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
             auto top = bar({{0, 78}, {818, 48}});
             top->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
             top->addSubview(button("上传", {{10, 8}, {72, 30}}));
             top->addSubview(button("多选", {{750, 8}, {57, 30}}));
             host->addSubview(top);
             pane.addSubview(host);
             host->setFrame({{208, 0}, {816, 768}});
         },
         {"多选"}},
        {"a control in a view that takes no touches",
         [](UIView& pane) {
             // The button itself is enabled and visible; its parent is what refuses the touch.
             auto frozen = bar({{0, 0}, {300, 100}});
             frozen->setUserInteractionEnabled(false);
             frozen->addSubview(button("下载", {{10, 10}, {100, 30}}));
             pane.addSubview(frozen);
         },
         {"下载"}},
        {"a panel drawn over a control covers it; a disabled or hidden control or a caption is not there to tap",
         [](UIView& pane) {
             // The panel is added last and so lies on top. It is 60 high and hides "删除"
             // completely, yet a covered control is not expected in the findings.
             pane.addSubview(button("删除", {{10, 10}, {100, 30}}));
             auto disabled = button("移动", {{10, 50}, {100, 30}});
             disabled->setEnabled(false);
             pane.addSubview(disabled);
             auto hidden = button("分享", {{10, 90}, {100, 30}});
             hidden->setHidden(true);
             pane.addSubview(hidden);
             auto caption = button("原始大小", {{10, 130}, {100, 30}});
             caption->setUserInteractionEnabled(false);
             pane.addSubview(caption);
             pane.addSubview(bar({{0, 0}, {300, 60}}));
         },
         {}},
        {"a clipping view cuts a control: the part that shows takes the tap, and one cut off entirely is not shown",
         [](UIView& pane) {
             // The strip shows x from 0 to 300. "半个" spans 260 to 360, so 40 points of it remain
             // to tap, while "看不见" starts at 400 and is out of sight until the strip scrolls.
             auto strip = std::make_shared<UIScrollView>(CGRect{{0, 0}, {300, 100}});
             strip->setContentSize({600, 100});
             strip->addSubview(button("半个", {{260, 10}, {100, 30}}));
             strip->addSubview(button("看不见", {{400, 10}, {100, 30}}));
             pane.addSubview(strip);
         },
         {}},
        {"a control past the screen's edge is tapped where it shows",
         [](UIView& pane) { pane.addSubview(button("边上", {{1000, 10}, {100, 30}})); },
         {}},
    };
    for (const auto& scene : scenes) {
        UIDriver driver;
        auto pane = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
        // The pane is filled before it is shown, so the layout changes in a scene are over by the
        // time findings() looks at it. Each scene has its own driver and pane.
        scene.build(*pane);
        driver.show(pane);
        EXPECT_EQ(missed(), scene.missed) << scene.what;
    }
}

TEST(TapReachTest, SaysWhatTheTapReachesInstead) {
    UIDriver driver;
    auto top = bar({{0, 0}, {100, 48}});
    top->addSubview(button("多选", {{150, 8}, {57, 30}}));
    driver.show(top);
    // The point is the middle of the button: 150 + 57 / 2 = 178.5 and 8 + 30 / 2 = 23. The bar is
    // only 100 wide, so the touch passes it by and lands on the window.
    EXPECT_EQ(driver.unreachableControls(),
              "UIButton \"多选\" in UIView shows at {{150, 8}, {57, 30}}: a tap at (178.5, 23) reaches UIWindow under it\n");
}

TEST(TapReachTest, ChecksNothingWhileAnAlertTakesEveryTouch) {
    UIDriver driver;
    // The same arrangement as in the scene table, where the button is known to be reported. An
    // empty result below can therefore only come from the alert.
    auto frozen = bar({{0, 0}, {300, 100}});
    frozen->setUserInteractionEnabled(false);
    frozen->addSubview(button("下载", {{10, 10}, {100, 30}}));
    driver.show(frozen);
    auto alert = std::make_shared<UIAlertView>("提示", "网络错误", std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                               std::vector<std::string>{});
    alert->show();
    EXPECT_TRUE(TapReach::findings().empty());
    driver.pressAlertButton("确定");
    // With the alert answered, the finding is back.
    EXPECT_EQ(missed(), std::vector<std::string>{"下载"});
}
