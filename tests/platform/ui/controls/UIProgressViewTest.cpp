/*
 * Checks that changing a progress view asks for a drawing, and that a subclass can take over
 * drawRect for one style and pass the others on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/UIProgressView.h"

using namespace velora::platform::ui;

namespace {

// A bar that draws its own look for the default style and leaves the others
// to the platform's drawing.
class TintedBar : public UIProgressView {
public:
    using UIProgressView::UIProgressView;
    std::vector<CGRect> ownDrawings;
    int platformDrawings = 0;

    void drawRect(CGRect rect) override {
        if (progressViewStyle() != UIProgressViewStyle::Default) {
            ++platformDrawings;
            return UIProgressView::drawRect(rect);
        }
        ownDrawings.push_back(rect);
    }
};

}  // namespace

TEST(UIProgressViewTest, ChangesAskForADrawingThatASubclassMayTakeOver) {
    auto bar = std::make_shared<TintedBar>(CGRect{{10, 10}, {200, 9}});
    bar->displayIfNeeded();
    EXPECT_TRUE(bar->ownDrawings.empty()) << "nothing asked for yet";
    // A progress of 1.5 is cut to 1.0, and the change marks the bar for drawing.
    bar->setProgress(1.5f);
    EXPECT_EQ(bar->progress(), 1.0f);
    bar->displayIfNeeded();
    // The first call used up the request, so the second draws nothing and a single rectangle, the
    // whole bounds, is recorded.
    bar->displayIfNeeded();
    EXPECT_EQ(bar->ownDrawings, (std::vector<CGRect>{{{0, 0}, {200, 9}}}));
    bar->setProgressViewStyle(UIProgressViewStyle::Bar);
    bar->displayIfNeeded();
    EXPECT_EQ(bar->platformDrawings, 1);
}
