/*
 * Drives a pull-to-refresh header by hand: the tests stand in for the scroll view's delegate,
 * moving the owner's content offset and then calling the header's begin, scroll and end methods in
 * that order. A negative y means the content is pulled down, and 60 points, the header's own
 * height, is the distance at which a release asks for a refresh. The header only passes that
 * request to its delegate; startLoading and stopLoading are separate calls that move the owner's
 * insets. The time of the last update is kept in UserDefaults, so each test begins with a reset
 * store.
 */
#include "Classes/uikit/RefreshView.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "Classes/uikit/UIColorExtend.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "support/app/MeantClipping.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class RefreshCounter : public RefreshViewDelegate {
public:
    void refreshViewDidCallBack() override { ++asked; }
    int asked = 0;
};

class RefreshViewTest : public ::testing::Test {
protected:
    ScreenDriver driver;
    TempDirectory data;
    std::shared_ptr<UIScrollView> owner = std::make_shared<UIScrollView>(CGRect{{0, 0}, {820, 600}});
    std::shared_ptr<RefreshCounter> counter = std::make_shared<RefreshCounter>();
    std::shared_ptr<RefreshView> header;

    // The data directory and resource path are set before the header is made, because
    // attachedHeader loads it from an interface file.
    void SetUp() override {
        MeantClipping::markWidgets(driver.layoutCheck());
        Paths::setDataDirectory(data.path().string());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        UserDefaults::resetStandardUserDefaults();
        header = attachedHeader(owner);
    }
    // TearDown runs before the fixture's members are destroyed, so the global data path no longer
    // names the temporary directory when `data` goes.
    void TearDown() override {
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
    std::shared_ptr<RefreshView> attachedHeader(const std::shared_ptr<UIScrollView>& scrollView) {
        auto made = RefreshView::loadFromInterfaceFile();
        made->setupWithOwner(scrollView, counter);
        return made;
    }
    // The owner's scroll delegate passes on a drag that ends at `y`.
    void pull(RefreshView& view, UIScrollView& scrollView, CGFloat y) {
        view.scrollViewWillBeginDragging(scrollView);
        scrollView.setContentOffset({0, y});
        view.scrollViewDidScroll(scrollView);
        view.scrollViewDidEndDragging(scrollView, true);
    }
    std::string status() const { return header->refreshStatusLabel()->text(); }
};

}  // namespace

TEST_F(RefreshViewTest, AttachesAtTheBottomOfItsOwner) {
    // By now the owner has had one header set up in SetUp and has gained a plain view. Finding the
    // new header at front() shows that it goes in at index 0, behind its siblings, instead of on
    // top.
    owner->addSubview(std::make_shared<UIView>());
    auto second = attachedHeader(owner);
    EXPECT_EQ(owner->subviews().front(), second);
    // The width comes from the owner. With y at -60 and a height of 60, the lower edge meets the
    // top of the content at 0.
    EXPECT_EQ(second->frame(), (CGRect{{0, -60}, {820, 60}}));
    EXPECT_EQ(second->freshbgColor()->backgroundColor(), UIColorExtend::getColor("ABCEE5"));
    EXPECT_FALSE(second->refreshIndicator()->isAnimating());
    EXPECT_EQ(header->refreshStatusLabel()->text(), "下拉可以刷新...");
}

TEST_F(RefreshViewTest, ReleasingAtTheThresholdAsksForARefresh) {
    // Half a point short of 60 asks for nothing, while exactly -60 asks once, so the limit itself
    // counts as pulled far enough.
    pull(*header, *owner, -59.5);
    EXPECT_EQ(counter->asked, 0);
    EXPECT_FALSE(header->isDragging());
    pull(*header, *owner, -60);
    EXPECT_EQ(counter->asked, 1);
    EXPECT_FALSE(header->isLoading()) << "the delegate starts the loading";
}

TEST_F(RefreshViewTest, ArrowAndStatusFollowThePull) {
    header->scrollViewWillBeginDragging(*owner);
    EXPECT_TRUE(header->isDragging());
    owner->setContentOffset({0, -61});
    header->scrollViewDidScroll(*owner);
    EXPECT_EQ(status(), "松开即刷新...");
    EXPECT_EQ(header->refreshArrowImageView()->transform(), CGAffineTransform::makeRotation(3.14));
    // Going back above the limit without letting go undoes both the text and the arrow's turn.
    owner->setContentOffset({0, -30});
    header->scrollViewDidScroll(*owner);
    EXPECT_EQ(status(), "下拉可以刷新...");
    EXPECT_EQ(header->refreshArrowImageView()->transform(), CGAffineTransform::identity());
}

TEST_F(RefreshViewTest, LoadingMovesTheInsetsWithThePull) {
    // Header and owner get the same resting insets. Loading adds 60 at the top, and stopLoading
    // must come back to exactly these values.
    header->setContentInset({0, 0, 60, 0});
    owner->setContentInset({0, 0, 60, 0});
    header->startLoading();
    EXPECT_EQ(owner->contentInset(), (UIEdgeInsets{60, 0, 60, 0}));
    EXPECT_EQ(owner->contentOffset().y, -60);
    EXPECT_EQ(status(), "加载中...");
    EXPECT_TRUE(header->refreshArrowImageView()->isHidden());
    EXPECT_TRUE(header->refreshIndicator()->isAnimating());

    header->scrollViewWillBeginDragging(*owner);
    EXPECT_FALSE(header->isDragging()) << "a drag that begins while loading";
    struct Step {
        CGFloat y;
        UIEdgeInsets insets;
    };
    // The steps build on each other. At -30 the top inset is 30, the visible part of the header,
    // and at 10 it is 0. At -70, past the header's height, it still reads the 0 of the step
    // before.
    const Step steps[] = {{-30, {30, 0, 60, 0}}, {10, {0, 0, 60, 0}}, {-70, {0, 0, 60, 0}}, {0, {0, 0, 60, 0}}};
    for (const auto& step : steps) {
        owner->setContentOffset({0, step.y});
        header->scrollViewDidScroll(*owner);
        EXPECT_EQ(owner->contentInset(), step.insets) << step.y;
        EXPECT_EQ(status(), "加载中...");
    }
    header->scrollViewDidEndDragging(*owner, false);
    EXPECT_EQ(counter->asked, 0);

    header->stopLoading();
    // The clock is moved on before the insets are read, so that a gradual return has time to end.
    driver.advance(0.3);
    EXPECT_EQ(owner->contentInset(), (UIEdgeInsets{0, 0, 60, 0}));
    EXPECT_EQ(owner->contentOffset().y, 0);
    EXPECT_FALSE(header->refreshArrowImageView()->isHidden());
    EXPECT_FALSE(header->refreshIndicator()->isAnimating());
    // The time itself varies from run to run, so only the shape of the whole text is matched.
    const std::string stamp = header->refreshLastUpdatedTimeLabel()->text();
    EXPECT_TRUE(std::regex_match(stamp, std::regex("最后更新时间: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"))) << stamp;
}

TEST_F(RefreshViewTest, EachIdKeepsItsOwnLastUpdate) {
    auto otherOwner = std::make_shared<UIScrollView>(CGRect{{0, 0}, {820, 600}});
    auto other = attachedHeader(otherOwner);
    header->setRefreshIdStr("/1/2");
    other->setRefreshIdStr("/1/3");

    header->scrollViewWillBeginDragging(*owner);
    EXPECT_EQ(header->refreshLastUpdatedTimeLabel()->text(), "") << "a new install";
    header->startLoading();
    header->stopLoading();
    const std::string stamp = header->refreshLastUpdatedTimeLabel()->text();

    other->scrollViewWillBeginDragging(*otherOwner);
    EXPECT_EQ(other->refreshLastUpdatedTimeLabel()->text(), "");
    // The label is emptied first, so the stamp can only return from the stored value when the next
    // drag begins.
    header->refreshLastUpdatedTimeLabel()->setText("");
    header->scrollViewWillBeginDragging(*owner);
    EXPECT_EQ(header->refreshLastUpdatedTimeLabel()->text(), stamp);
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("PullRefreshTableView_LastRefresh_Image/1/2").string(),
              stamp);

    // Without an id the key is the bare prefix; an id such as "/1/2" is appended to it.
    auto bare = attachedHeader(otherOwner);
    EXPECT_EQ(bare->lastRefreshKey(), "PullRefreshTableView_LastRefresh_Image");
}
