/*
 * Checks the count badge of the transfer row: where it sits, what number it shows and on which
 * thread it changes. Counts reach it by three ways: a text given directly or in a notification, a
 * request to count the queues and the backup, and the downloader's own notification. The counted
 * ways need the loops settled before the result is read, while a given text shows at once. The one
 * badge moves between cells, and a zero count hides it without taking it off its cell.
 */
#include "Classes/shell/TransferBadge.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/QuietLoops.h"
#include "support/app/TransferArchives.h"
#include "support/app/TransferScreenFixture.h"

namespace velora::app {
namespace {

class TransferBadgeTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<TransferBadge> badge = TransferBadge::create();
    std::shared_ptr<UITableViewCell> cell =
        std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "transfers");

    void SetUp() override {
        TransferScreenFixture::SetUp();
        badge->attachToCell(*cell);
    }

    // `each` tasks in both queues, none started.
    void fillQueues(int each) {
        // The queues are not filled directly: archives are written for the signed-in user, and
        // both queues then reload from them.
        testsupport::TransferArchives::write(each, session.userID().value_or(""));
        downloader.reloadDownloadData();
        uploader.reloadUploadData();
    }
    void settle() { testsupport::QuietLoops::settle(); }
    // Folds the hidden flag and the text into one value, so a single comparison covers both; a
    // hidden badge reads as "hidden" whatever its label holds.
    std::string shown() const { return badge->countImage()->isHidden() ? "hidden" : badge->countLabel()->text(); }
};

TEST_F(TransferBadgeTest, IsARedBadgeOnTheCellHiddenUntilACountArrives) {
    ASSERT_EQ(badge->countImage()->superview(), cell);
    EXPECT_EQ(badge->countImage()->frame(), (CGRect{{160, 0}, {45, 30}}));
    EXPECT_EQ(badge->countLabel()->frame(), (CGRect{{0, 0}, {45, 25}}));
    EXPECT_TRUE(badge->countImage()->image());
    EXPECT_TRUE(badge->countImage()->isHidden());
}

// The list hands the transfer row another cell after a bounce, and its cell
// to another row.
TEST_F(TransferBadgeTest, TheCountGoesWithTheTransferRowFromCellToCell) {
    badge->setUpDownloaderCount("3");
    const auto next = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "transfers");
    // Attaching to a new cell also takes the badge off the old one, and the count survives the
    // move.
    badge->attachToCell(*next);
    EXPECT_EQ(badge->countImage()->superview(), next);
    EXPECT_EQ(shown(), "3");
    for (const auto& view : cell->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<UIImageView>(view)) << "old badge stays";

    // The badge is on the other cell by now, so leaving this one must not remove it. A reused cell
    // can thus be told to let go without knowing where the badge went.
    badge->leaveCell(*cell);
    EXPECT_EQ(badge->countImage()->superview(), next) << "another cell's badge stays";
    badge->leaveCell(*next);
    EXPECT_EQ(badge->countImage()->superview(), nullptr);
}

TEST_F(TransferBadgeTest, CountsDownloadsUploadsAndTheBackupStillToSend) {
    struct Case {
        const char* scene;
        int eachQueue;
        int backupUploads;
        bool backupOn;
        int backupTotal;
        int backingUp;
        const char* expected;
    };
    // The number is downloads + uploads - backup tasks among the uploads + backup still to send.
    // 49 + 49 + 1 gives 99, and 50 + 50 is past two digits, so "99+". The photo under way still
    // counts as unsent: 2 with the first under way leaves 2, and 5 with the third leaves 3, 4 and
    // 5. With the backup off its numbers are ignored. In the last case 3 + 3 - 2 gives 4.
    const Case cases[] = {
        {"nothing", 0, 0, true, 0, 0, "hidden"},
        {"99", 49, 0, true, 1, 0, "99"},
        {"100", 50, 0, false, 0, 0, "99+"},
        {"backup of 2, first under way", 0, 0, true, 2, 1, "2"},
        {"backup of 5, third under way", 0, 0, true, 5, 3, "3"},
        {"backup numbers with the backup off", 0, 0, false, 2, 1, "hidden"},
        {"backup tasks among the uploads", 3, 2, false, 0, 0, "4"},
    };
    for (const Case& c : cases) {
        fillQueues(c.eachQueue);
        for (int i = 0; i < c.backupUploads; ++i) uploader.uploadTasks().at(i)->setIsBackUpTask(true);
        setBackup(c.backupOn);
        session.setBackupTotalNum(c.backupTotal);
        session.setBackupingNum(c.backingUp);
        badge->setUpDownloaderBadge();
        settle();
        EXPECT_EQ(shown(), c.expected) << c.scene;
    }
}

TEST_F(TransferBadgeTest, ACountPostedOffTheMainThreadIsShownOnTheMainThreadWithoutWaitingForIt) {
    fillQueues(2);
    std::thread network([] { NotificationCenter::defaultCenter().post(Downloader::kDownloadCountNotification); });
    // The main thread is blocked here and its loop cannot turn, so a post that waited for the main
    // thread would hang the test. The badge is still hidden afterwards, and the 2 + 2 tasks show
    // as 4 once the loop has run.
    network.join();  // returns although the main loop has not turned
    EXPECT_EQ(shown(), "hidden");
    settle();
    EXPECT_EQ(shown(), "4");
}

TEST_F(TransferBadgeTest, TheCountTextIsShownAsGivenAndZeroHidesIt) {
    const std::string seven = "7";
    // The notification's object is the address of the string itself. The text is read back without
    // settling, because the observer runs inside the post.
    NotificationCenter::defaultCenter().post(TransferBadge::kUpDownloaderCountNotification, &seven);
    EXPECT_EQ(shown(), "7");
    const std::string zero = "0";
    NotificationCenter::defaultCenter().post(TransferBadge::kUpDownloaderCountNotification, &zero);
    EXPECT_EQ(shown(), "hidden");
    // Zero empties the label as well as hiding the badge, though upDownCount() still reports the
    // "0" it was given.
    EXPECT_EQ(badge->countLabel()->text(), "");
    EXPECT_EQ(badge->upDownCount(), "0");
}

}  // namespace
}  // namespace velora::app
