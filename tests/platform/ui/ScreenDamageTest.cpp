/*
 * Checks that redrawing only the collected damage gives the same picture as drawing the whole
 * screen. View changes mark areas in the shared ScreenDamage; collect hands them over and starts
 * afresh, and ViewRenderer draws them into a bitmap kept from step to step, which is compared with
 * a full snapshot. A second test counts how often the observer is told of changes between
 * collects. Tracking is switched on around a test by the fixture, since the tracker is shared.
 */
#include "platform/ui/ScreenDamage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/graphics/TestPictures.h"

using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;
using velora::testsupport::TestPictures;

namespace {

// Feeds the table enough rows to scroll. The table holds cells under one identifier, so a reused
// cell must have both texts set again; row 3 reads "文件 3" and "21 KB".
class Rows : public UITableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(UITableView&, int) override { return 40; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "row");
        cell->textLabel()->setText("文件 " + std::to_string(path.row()));
        cell->detailTextLabel()->setText(std::to_string(path.row() * 7) + " KB");
        return cell;
    }
};

// Compares over the size of `a`, so `b` must be at least as large; a difference in size is not
// reported by itself.
int differingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (!(TestPictures::pixelAt(a, x, y) == TestPictures::pixelAt(b, x, y))) ++differing;
        }
    }
    return differing;
}

// Overlapping rectangles are counted twice, so the sum can exceed the area really covered. That
// only makes the limit on small changes stricter.
CGFloat areaOf(const std::vector<CGRect>& rects) {
    CGFloat area = 0;
    for (const CGRect& rect : rects) area += rect.size.width * rect.size.height;
    return area;
}

class ScreenDamageTest : public ::testing::Test {
protected:
    void SetUp() override { ScreenDamage::shared().setTracking(true); }
    void TearDown() override { ScreenDamage::shared().setTracking(false); }
    UIDriver driver;
};

}  // namespace

TEST_F(ScreenDamageTest, DrawingOnlyWhatChangedGivesTheWholePicture) {
    auto screen = std::make_shared<UIView>(CGRect{{0, 0}, {1024, 768}});
    screen->setBackgroundColor(UIColor::colorWithRed(0.93, 0.94, 0.96, 1));
    // The half point puts the label's sides between pixels, so its damage has to take in pixels
    // that are only partly covered.
    auto title = std::make_shared<UILabel>(CGRect{{20.5, 20}, {300, 30}});
    title->setText("传输管理");
    auto box = std::make_shared<UIView>(CGRect{{400, 40}, {80, 80}});
    box->setBackgroundColor(UIColor::colorWithRed(0.9, 0.3, 0.2, 1));
    box->layer().setCornerRadius(10);
    // The badge spans x 60 to 100 in a box 80 wide, so it sticks out by 20 points. Damage for the
    // box must cover that part too, or moving it would leave a piece behind.
    auto badge = std::make_shared<UILabel>(CGRect{{60, 60}, {40, 20}});
    badge->setText("12");
    box->addSubview(badge);
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame({{20, 80}, {120, 40}});
    button->setTitle("全部暂停");
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<UITableView>(CGRect{{600, 0}, {424, 768}});
    table->setDataSource(rows);
    for (const auto& view : std::vector<std::shared_ptr<UIView>>{title, box, button, table}) screen->addSubview(view);
    driver.show(screen);

    auto kept = BitmapContext::create(UIScreen::mainScreen().bounds().size, true);
    // The first collect after the screen is shown draws the starting picture; the steps below
    // build on it.
    ViewRenderer::drawScreen(kept->context(), ScreenDamage::shared().collect());
    // Kept outside the list because one step creates the alert and a later one dismisses it.
    std::shared_ptr<UIAlertView> alert;
    struct Change {
        const char* name;
        std::function<void()> make;
        bool small;  // a small part of the screen is drawn again
    };
    // Steps run in order on the same views, each starting from the state the one before left.
    // Moving an entry can change what the later ones test: the box must be hidden, for instance,
    // before it is shown again.
    const std::vector<Change> changes = {
        {"a label's text", [&] { title->setText("传输完成"); }, true},
        {"a view moved with what it holds", [&] { box->setFrame({{430, 300}, {80, 80}}); }, true},
        {"a view grown", [&] { box->setBounds({{}, {120, 90}}); }, true},
        {"a view faded", [&] { box->setAlpha(0.5); }, true},
        {"a view faded out", [&] { box->setAlpha(0); }, true},
        {"a view faded in", [&] { box->setAlpha(1); }, true},
        {"a button pressed", [&] { button->setHighlighted(true); }, true},
        {"a view hidden", [&] { box->setHidden(true); }, true},
        {"a view shown again", [&] { box->setHidden(false); }, true},
        {"a subview taken away", [&] { badge->removeFromSuperview(); }, true},
        {"a subview added", [&] { screen->addSubview(badge); }, true},
        {"a table scrolled", [&] { table->setContentOffset({0, 130}); }, false},
        {"a slide half way", [&] {
             UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionCurveLinear,
                                         [&] { box->setCenter({200, 600}); });
             // Stops 0.25 seconds into a 0.5 second slide, so the box is drawn between its two
             // places. The next step adds 0.3, 0.55 in total, which is past the end.
             driver.advance(0.25);
         }, true},
        {"the slide's end", [&] { driver.advance(0.3); }, true},
        {"an alert", [&] {
             alert = std::make_shared<UIAlertView>("提示", "当前网络不可用！", std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                                   std::vector<std::string>{});
             alert->show();
         }, false},
        {"the alert gone", [&] { alert->dismissWithClickedButtonIndex(0, false); }, false},
    };
    for (const Change& change : changes) {
        change.make();
        driver.settle();
        // Layout can move views and so add damage; it has to run before collect, or those areas
        // would be missing from this step's drawing.
        ViewRenderer::layoutScreen();
        const std::vector<CGRect> area = ScreenDamage::shared().collect();
        EXPECT_FALSE(area.empty()) << change.name;
        if (change.small) {
            // A quarter of the screen is 1024 * 768 / 4 = 196608 square points. The table alone
            // has 424 * 768 = 325632, which is why scrolling it is not marked small.
            EXPECT_LT(areaOf(area), 1024 * 768 / 4) << change.name;
        }
        // Only the damaged areas are drawn over the kept picture. An area missed by the tracker
        // leaves old pixels there, which the comparison with the full snapshot finds, in this step
        // or a later one.
        ViewRenderer::drawScreen(kept->context(), area);
        EXPECT_EQ(differingPixels(*kept->image(), *ScreenSnapshot::image()), 0) << change.name;
    }
    driver.settle();
    EXPECT_TRUE(ScreenDamage::shared().collect().empty()) << "nothing changed since";
}

TEST_F(ScreenDamageTest, AFirstChangeAfterEachCollectIsAnnounced) {
    int announced = 0;
    ScreenDamage::shared().setObserver([&] { ++announced; });
    auto label = std::make_shared<UILabel>(CGRect{{10, 10}, {100, 20}});
    driver.show(label);
    ScreenDamage::shared().collect();
    // Showing the label has already caused announcements; the collect above arms the observer
    // again and the count starts from zero.
    announced = 0;
    label->setText("一");
    label->setText("二");
    label->setCenter({200, 200});
    // Three changes without a collect in between make one announcement: the first says a redraw is
    // due, and the others join it.
    EXPECT_EQ(announced, 1);
    ScreenDamage::shared().collect();
    auto offScreen = std::make_shared<UILabel>(CGRect{{10, 10}, {100, 20}});
    offScreen->setText("在窗口之外");
    EXPECT_TRUE(ScreenDamage::shared().collect().empty()) << "a view in no window changes nothing on the screen";
    label->setText("三");
    EXPECT_EQ(announced, 2);
    ScreenDamage::shared().collect();
    // Fading out is itself a visible change, as the label must vanish from the screen, so it is
    // announced; changes made while it is at 0 are not.
    label->setAlpha(0);
    EXPECT_EQ(announced, 3);
    ScreenDamage::shared().collect();
    label->setText("四");
    EXPECT_TRUE(ScreenDamage::shared().collect().empty()) << "a view faded out entirely shows no change";
    EXPECT_EQ(announced, 3);
    // The observer refers to a local counter, so it must be taken off the shared tracker before
    // the test returns.
    ScreenDamage::shared().setObserver(nullptr);
}
