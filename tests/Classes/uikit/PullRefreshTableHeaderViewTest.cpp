#include "Classes/uikit/PullRefreshTableHeaderView.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <optional>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// The texts are looked up in the application's table, English as the key.
std::string localized(const std::string& english) {
    return ResourceBundle::mainBundle().localizedStringForKey(english, english);
}

// An empty updated value stands for a table never refreshed, and the header then shows an empty
// date label.
class TableOwner : public PullRefreshTableHeaderDelegate {
public:
    void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshTableHeaderView&) override { ++triggered; }
    bool pullRefreshTableHeaderDataSourceIsLoading(PullRefreshTableHeaderView&) override { return loading; }
    std::optional<Date> pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshTableHeaderView&) override {
        return updated;
    }
    int triggered = 0;
    bool loading = false;
    std::optional<Date> updated;
};

class PullRefreshTableHeaderViewTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    TempDirectory data;
    std::shared_ptr<UIScrollView> table = std::make_shared<UIScrollView>(CGRect{{0, 0}, {320, 400}});
    // The value is unused; the initialiser is there for its effect. Members are built in order, so
    // the resource path is set before the header below is constructed and looks up its texts and
    // pictures.
    bool resources = [] {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        return true;
    }();
    std::shared_ptr<PullRefreshTableHeaderView> header =
        std::make_shared<PullRefreshTableHeaderView>(CGRect{{0, -400}, {320, 400}});
    std::shared_ptr<TableOwner> owner = std::make_shared<TableOwner>();

    void SetUp() override {
        MeantClipping::markWidgets(driver.layoutCheck());
        Paths::setDataDirectory(data.path().string());
        // Comes after the change of directory, so that the defaults are opened afresh from the new
        // place. TearDown keeps the same order, and runs before the temporary directory is deleted
        // with the fixture.
        UserDefaults::resetStandardUserDefaults();
        header->setDelegate(owner);
        table->setContentSize({320, 1000});
        table->addSubview(header);
        driver.show(table);
    }
    void TearDown() override {
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
    // Scrolls while a finger holds the table.
    void dragTo(CGFloat y) {
        // Nothing in the fixture passes the table's scrolling on to the header, so the call is
        // made by hand once the offset is set.
        table->setContentOffset({0, y});
        header->pullRefreshScrollViewDidScroll(*table);
    }
};

}  // namespace

TEST_F(PullRefreshTableHeaderViewTest, BuildsItsViewsInNormalState) {
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kNormal);
    EXPECT_EQ(header->statusLabel()->text(), localized("Pull down to refresh..."));
    // Positions are measured up from the header's lower edge at 400: 48 for the status text, 30
    // for the date and 65 for the arrow.
    EXPECT_EQ(header->statusLabel()->frame(), (CGRect{{0, 352}, {320, 20}}));
    EXPECT_EQ(header->lastUpdatedLabel()->frame(), (CGRect{{0, 370}, {320, 20}}));
    EXPECT_EQ(header->arrowImage()->frame(), (CGRect{{25, 335}, {30, 55}}));
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "");
    EXPECT_FALSE(header->activityView()->isAnimating());
}

TEST_F(PullRefreshTableHeaderViewTest, PullReleaseLoadAndFinish) {
    // A real touch is needed because the header is to see a table that is being dragged; setting
    // the offset alone does not make it so.
    const auto touch = driver.touchDown(driver.screenCenterOf(*table));
    driver.touchMove(touch, {160, 300});
    ASSERT_TRUE(table->isDragging());

    // Just past the point where a release counts. A pull back to 40 returns to normal without a
    // refresh.
    dragTo(-66);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kPulling);
    EXPECT_EQ(header->statusLabel()->text(), localized("Release to refresh..."));
    EXPECT_EQ(header->arrowImage()->transform(), CGAffineTransform::makeRotation(std::numbers::pi));
    dragTo(-40);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kNormal);
    EXPECT_EQ(header->arrowImage()->transform(), CGAffineTransform::identity());

    owner->loading = true;
    dragTo(-80);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kNormal) << "not while the owner loads";
    owner->loading = false;
    dragTo(-80);
    header->pullRefreshScrollViewDidEndDragging(*table);
    EXPECT_EQ(owner->triggered, 1);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kLoading);
    EXPECT_EQ(header->statusLabel()->text(), localized("Loading..."));
    EXPECT_TRUE(header->arrowImage()->isHidden());
    // The inset of 60 keeps the header in view while loading, in place of the finger that held it
    // there.
    EXPECT_EQ(table->contentInset(), (UIEdgeInsets{60, 0, 0, 0}));

    dragTo(-30);
    EXPECT_EQ(table->contentInset().top, 30) << "loading: the inset follows the pull";
    // The inset follows the pull only up to 60: 30 gives 30, 90 gives 60.
    dragTo(-90);
    EXPECT_EQ(table->contentInset().top, 60);
    driver.touchUp(touch);

    // The owner's date is set before the finish call, which asks for it, shows it in twelve-hour
    // form (14:07 becomes 02:07 PM) and stores the same text in the defaults.
    owner->updated = DateFormatter("yyyy-MM-dd HH:mm", "en_US_POSIX").dateFromString("2013-05-06 14:07");
    header->pullRefreshScrollViewDataSourceDidFinishedLoading(*table);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kNormal);
    EXPECT_EQ(table->contentInset(), UIEdgeInsets{});
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "Last Updated: 05/06/2013 02:07:PM");
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("PullRefreshTableView_LastRefresh").string(),
              "Last Updated: 05/06/2013 02:07:PM");
}

TEST_F(PullRefreshTableHeaderViewTest, ShortReleaseDoesNothing) {
    header->pullRefreshScrollViewDidEndDragging(*table);
    // Half a point short of 65. The release before it, at offset zero, must not trigger either.
    table->setContentOffset({0, -64.5});
    header->pullRefreshScrollViewDidEndDragging(*table);
    EXPECT_EQ(owner->triggered, 0);
    EXPECT_EQ(header->state(), PullRefreshTableHeaderView::kNormal);
}
