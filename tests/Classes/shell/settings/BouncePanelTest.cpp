/*
 * Shows a panel in a window of its own and follows its bounce: it grows past its size, settles,
 * and later fades out. The panel and the view around it are given first, then show() makes the
 * window and starts the chain of animations, and dismiss() ends with the window gone. Each
 * animation's end starts the next step, so the tests move the driver's clock to get from one to
 * the other.
 */
#include "Classes/shell/settings/BouncePanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/ui_testing/ScreenDriver.h"

namespace velora::app {
namespace {

class BouncePanelTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<BouncePanel> bounce = std::make_shared<BouncePanel>();
    std::shared_ptr<UIView> panelSuperview = std::make_shared<UIView>();
    std::shared_ptr<UIView> panel = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});

    void SetUp() override { panelSuperview->addSubview(panel); }
    // The grow, the two bounces after it, and a margin of 0.05 seconds so that the last animation
    // has surely ended.
    static constexpr double kWholeBounce = BouncePanel::kGrowSeconds + 2 * BouncePanel::kBounceSeconds + 0.05;
};

TEST_F(BouncePanelTest, WithoutAPanelNothingShows) {
    bounce->show();
    EXPECT_EQ(bounce->window(), nullptr);
}

TEST_F(BouncePanelTest, ThePanelGrowsPastItsSizeAndSettlesInAWindowOverTheStatusBar) {
    bounce->setPanel(panel, panelSuperview);
    bounce->show();
    const auto window = bounce->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowLevel(), UIWindowLevelStatusBar);
    EXPECT_EQ(panelSuperview->superview().get(), window.get());
    EXPECT_EQ(panelSuperview->frame(), window->bounds());
    // Read before the clock has moved: properties take an animation's end values as soon as it
    // begins. So alpha is already 1 and the scale already 1.1, although nothing has grown on
    // screen yet.
    EXPECT_EQ(panelSuperview->alpha(), 1) << "the grow's end";
    EXPECT_EQ(panel->transform(), BouncePanel::transformForOrientation().scaled(1.1, 1.1));
    driver.advance(kWholeBounce);
    // Settled means the bare orientation transform, not the identity, since the panel has to
    // follow the way the device is held.
    EXPECT_EQ(panel->transform(), BouncePanel::transformForOrientation());

    bounce->show();
    EXPECT_EQ(bounce->window(), window) << "shown already";
}

TEST_F(BouncePanelTest, DismissedItFadesAndTakesItsWindowAway) {
    bounce->setPanel(panel, panelSuperview);
    bounce->show();
    driver.advance(kWholeBounce);
    bounce->dismiss();
    // The fade lasts one bounce interval; the window is removed at its end and not by dismiss()
    // itself.
    driver.advance(BouncePanel::kBounceSeconds + 0.05);
    EXPECT_EQ(panelSuperview->alpha(), 0);
    EXPECT_EQ(bounce->window(), nullptr);
    EXPECT_EQ(panelSuperview->superview(), nullptr);
}

TEST_F(BouncePanelTest, AnAnimationEndingAfterThePanelWentDoesNothing) {
    bounce->setPanel(panel, panelSuperview);
    bounce->show();
    // Destroys the owner during the grow. The animation still runs to its end, and its completion
    // must cope with the owner being gone.
    bounce.reset();
    driver.advance(kWholeBounce);
    EXPECT_EQ(panelSuperview->alpha(), 1) << "the grow ran; no bounce followed";
}

}  // namespace
}  // namespace velora::app
