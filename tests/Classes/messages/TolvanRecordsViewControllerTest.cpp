// The instant-messaging record screen on a detail navigation view, against
// the loopback service's records, through the view layer's driver.
#include "Classes/messages/TolvanRecordsViewController.h"

#include <gtest/gtest.h>

#include "Classes/messages/RecordText.h"
#include "Classes/messages/RecordsViewCell.h"
#include "platform/ui/UIImage.h"
#include "support/app/MessageRecordsFixture.h"
#include "testserver/MessageSeeds.h"

namespace velora::app {
namespace {

using testserver::MessageScreenSeeds;
using testserver::MessageStore;

class TolvanRecordsViewControllerTest : public testsupport::MessageRecordsFixture<TolvanRecordsViewController> {
protected:
    void putTexts(int count) { MessageScreenSeeds::putTexts(store(), account(), MessageStore::kInstant, count); }
    void turn(void (TolvanRecordsViewController::*press)()) {
        (screen.get()->*press)();
        ASSERT_TRUE(pump([&] { return settled(); }));
    }
    // The list runs the screen asked for, ended by their page's arrival.
    bool pageArrived(std::size_t asked) {
        return pump([&] { return rangesAsked().size() == asked && settled() && !screen->valueArray().empty(); });
    }
    std::shared_ptr<RecordsViewCell> cell(int row) {
        screenDriver.scrollTableToRow(*screen->mainTableView(), NSIndexPath(row, 0));
        return std::dynamic_pointer_cast<RecordsViewCell>(
            screen->mainTableView()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
    }
};

// 45 records give three pages of 20, the third of 5 rows; the page buttons
// stay within the pages.
TEST_F(TolvanRecordsViewControllerTest, FortyFiveRecordsGiveThreePages) {
    putTexts(45);
    open();
    ASSERT_TRUE(pageArrived(1));
    EXPECT_EQ(pageLabel(), "1/3");
    EXPECT_EQ(buttonsEnabled(), std::make_pair(false, true));
    EXPECT_EQ(rows(), 20);
    turn(&TolvanRecordsViewController::pageToolBarNextBtnPressed);
    turn(&TolvanRecordsViewController::pageToolBarNextBtnPressed);
    EXPECT_EQ(rangesAsked().back(), std::make_pair(std::int64_t{41}, std::int64_t{60}));
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(pageLabel(), "3/3");
    EXPECT_EQ(buttonsEnabled(), std::make_pair(true, false));
    // Pressed past the end, the page stays the last one.
    turn(&TolvanRecordsViewController::pageToolBarNextBtnPressed);
    EXPECT_EQ(screen->firstPage(), 3);
    EXPECT_EQ(rangesAsked().back(), std::make_pair(std::int64_t{41}, std::int64_t{60}));
    EXPECT_EQ(cell(0)->TELNUMLabel->text(), testserver::MessageSeeds::kPeer);
}

// 20 records give one page with both buttons off, from the first showing on.
TEST_F(TolvanRecordsViewControllerTest, TwentyRecordsGiveOnePage) {
    putTexts(20);
    open();
    EXPECT_EQ(buttonsEnabled(), std::make_pair(false, false));
    ASSERT_TRUE(pageArrived(1));
    EXPECT_EQ(pageLabel(), "1/1");
    EXPECT_EQ(buttonsEnabled(), std::make_pair(false, false));
    EXPECT_TRUE(screen->coverView()->isHidden());
}

// A record without a text has a 20-point text area in a 66-point row; a
// text adds its height.
TEST_F(TolvanRecordsViewControllerTest, RowHeightsFollowTheText) {
    putTexts(1);
    MessageStore::Record empty;
    empty.msgID = "im-empty";
    empty.mType = MessageStore::kInstant;
    empty.snd = "10612345";
    empty.t = "20140101000000";
    store().put(account(), empty);
    open();
    ASSERT_TRUE(pageArrived(1));
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(*screen->tableViewHeightForRowAtIndexPath(*screen->mainTableView(), NSIndexPath(0, 0)), 66);
    auto textless = cell(0);
    EXPECT_EQ(textless->ContentTextView->frame(), (CGRect{{5, 36}, {806, 20}}));
    EXPECT_EQ(textless->lastBottomImg->frame(), (CGRect{{0, 65}, {811, 1}}));
    const CGFloat h = RecordText::height("第 1 条", TolvanRecordsViewController::kMeasureWidth);
    EXPECT_EQ(*screen->tableViewHeightForRowAtIndexPath(*screen->mainTableView(), NSIndexPath(1, 0)), h + 66);
}

// A failed list reads as an outage, not as an empty history.
TEST_F(TolvanRecordsViewControllerTest, AFailedListShowsTheNoNetworkPicture) {
    putTexts(3);
    switches().setResultCode("getUniMsg", 9000);
    open();
    ASSERT_EQ(rangesAsked().size(), 1u);
    EXPECT_EQ(pageLabel(), "0/0");
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(screen->coverView()->isHidden());
    EXPECT_EQ(screen->coverView()->image()->name(), UIImage::imageNamed("noNetDefaultBig")->name());
}

// A page button without network says so and asks nothing; offline it does
// nothing at all.
TEST_F(TolvanRecordsViewControllerTest, PageButtonsNeedNetworkAndOnlineMode) {
    putTexts(25);
    open();
    ASSERT_TRUE(pageArrived(1));
    EXPECT_EQ(pressNextWithoutNetworkThenOffline(), "当前网络不可用！");
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_EQ(rangesAsked().size(), 1u);
    EXPECT_EQ(screen->firstPage(), 1);
    EXPECT_FALSE(screen->isLoading());
}

// Without network nothing is asked and the label reads 1/1; the page is
// asked again each time the screen shows.
TEST_F(TolvanRecordsViewControllerTest, NoNetworkAndReappearing) {
    putTexts(3);
    network->setFlags(0);
    open();
    EXPECT_EQ(pageLabel(), "1/1");
    EXPECT_TRUE(rangesAsked().empty());
    EXPECT_FALSE(screen->coverView()->isHidden());
    EXPECT_EQ(screen->coverView()->image()->name(), UIImage::imageNamed("noNetDefaultBig")->name());

    network->setFlags(platform::net::kReachabilityFlagReachable);
    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    screenDriver.settle();
    EXPECT_FALSE(screen->pageBar().toolbar);
    navigation->popViewControllerAnimated(false);
    screenDriver.settle();
    ASSERT_TRUE(pageArrived(1));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(screen->coverView()->isHidden());
    EXPECT_EQ(pageLabel(), "1/1");

    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    screenDriver.settle();
    navigation->popViewControllerAnimated(false);
    screenDriver.settle();
    EXPECT_TRUE(pageArrived(2));
}

}  // namespace
}  // namespace velora::app
