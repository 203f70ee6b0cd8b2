/*
 * Drives the e-book list through its fixture: books are put in the cloud catalog or the local
 * folder, the screen is opened, and rows, strips, taps and alerts are compared with what a user
 * would see. Each test seeds before open(), which leaves the cloud list on show. Segment 1 then
 * brings the local files and segment 0 the cloud again. After such a switch the tests settle or
 * pump before they read rows, because the list changes with a reply or a layout pass.
 */
#include "Classes/media/EBookViewController.h"

#include <gtest/gtest.h>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/EBookCell.h"
#include "support/app/DocumentScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;

class EBookViewControllerTest : public testsupport::DocumentScreenFixture<EBookViewController> {
protected:
    std::string bookCatalog;

    void SetUp() override {
        DocumentScreenFixture::SetUp();
        // seedCloud() adds to this same catalog, so its id has to be in the session before a test
        // opens the screen.
        bookCatalog = cloud->store().createCatalog(cloud->store().rootCatalogID(), "books").value.catalogID;
        session.setEBookeCatalogID(bookCatalog);
    }
    void seedCloud(const std::string& name) { cloud->store().addContent(bookCatalog, name, Bytes(50, 3)); }
    // A table has cells for visible rows only, so the row is scrolled in first. A cell of another
    // class comes back as null from the cast.
    std::shared_ptr<EBookCell> cell(int row) {
        screenDriver.scrollTableToRow(*screen->docTableView(), NSIndexPath(row, 0));
        return std::dynamic_pointer_cast<EBookCell>(screen->docTableView()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
    }
    bool viewerShown() { return std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController()) != nullptr; }
    // One call serves both endings of a tap: a viewer is popped, and after a refusal, where just
    // an alert is up, the list itself stays on the stack.
    void backToList() {
        testsupport::dismissVisibleAlerts();
        if (viewerShown()) navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
};

// The whole folder comes in one reply: 35 books, no "more" row.
TEST_F(EBookViewControllerTest, TheWholeFolderComesAtOnce) {
    // Counting from 100 keeps three digits, book100 to book134, so order by name and order by
    // number agree.
    for (int i = 0; i < 35; ++i) seedCloud("book" + std::to_string(100 + i) + ".txt");
    open();
    EXPECT_EQ(rows(), 35);
    EXPECT_FALSE(screen->ishasMore());
    screenDriver.scrollTableToRow(*screen->docTableView(), NSIndexPath(0, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<EBookCell>(screen->docTableView()->cellForRowAtIndexPath(NSIndexPath(0, 0))));
}

// Exactly 20 books give a "more" row asking 21-40; an empty answer drops it.
// A held reply leaves the rows loaded so far until it comes.
TEST_F(EBookViewControllerTest, TwentyBooksGiveAMoreRowAndAHeldReplyKeepsTheRows) {
    for (int i = 0; i < 20; ++i) seedCloud("book" + std::to_string(100 + i) + ".txt");
    open();
    ASSERT_EQ(rows(), 21);
    EXPECT_TRUE(screen->ishasMore());
    EXPECT_EQ(cell(20)->title_->text(), EBookViewController::kMoreText);
    // Row 20 is the one below the last of the 20 books, so this tap asks for a page instead of
    // opening a viewer.
    openRow(20);
    // A start of "21" alone does not show that the reply was handled, so the wait also asks for a
    // settled list before the rows are counted.
    ASSERT_TRUE(pump([&] { return screen->starPage() == "21" && listSettled(); }));
    EXPECT_EQ(rows(), 20);
    EXPECT_FALSE(screen->ishasMore());

    writeLocal("notes.txt");
    screen->touchDownAtSegmentIndex(1);
    screenDriver.settle();
    EXPECT_EQ(rows(), 1);
    // The 21st book arrives while the local list is shown. The cloud rows on the screen are then
    // one behind the store: 20 until release(), 21 after it.
    seedCloud("book999.txt");
    cloud->listReplies().hold();
    screen->touchDownAtSegmentIndex(0);
    ASSERT_TRUE(ClockedPump::until(screenDriver, [&] { return cloud->listReplies().holding() == 1; }));
    EXPECT_EQ(rows(), 20);
    cloud->listReplies().release();
    ASSERT_TRUE(pump([&] { return listSettled(); }));
    EXPECT_EQ(rows(), 21);
    // 21 rows here are 21 books. At the start of the test the same count was 20 books and the
    // "more" row, and ishasMore() tells the two apart.
    EXPECT_FALSE(screen->ishasMore());
}

// Rows are 56 points, 113 with the strip open; the cloud strip's buttons
// sit at x 20 and 250 beside the share button, the local one's at 35 and 220.
TEST_F(EBookViewControllerTest, RowsAndStripsTakeTheirFrames) {
    seedCloud("a.pdf");
    writeLocal("b.pdf");
    open();
    const auto height = [&](int row) {
        return *screen->tableViewHeightForRowAtIndexPath(*screen->docTableView(), NSIndexPath(row, 0));
    };
    // The cloud strip is left open at the end of the first pass, so the 56 points expected at the
    // start of the local pass also show that the switch closes it.
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "cloud");
        if (local) {
            screen->touchDownAtSegmentIndex(1);
            screenDriver.settle();
        }
        EXPECT_EQ(height(0), 56);
        screenDriver.tap(*cell(0)->showActionBtn);
        // The test clock is moved by hand, so that the strip has finished opening before its
        // height and frames are read.
        screenDriver.clock().advance(seconds(0.7));
        screenDriver.settle();
        EXPECT_EQ(height(0), 113);
        const auto row = cell(0);
        EXPECT_EQ(row->downloadBtn->frame().origin.x, local ? 35 : 20);
        EXPECT_EQ(row->deleteBtn->frame().origin.x, local ? 220 : 250);
        EXPECT_EQ(row->shareOutsideBtn->isHidden(), local);
        EXPECT_FALSE(row->deleteBtn->isHidden());
    }
}

// Only the listed formats open; a local name is judged by its last three
// characters, so ".html" and ".htm" files are refused while a cloud "html" opens.
TEST_F(EBookViewControllerTest, OnlyListedFormatsOpen) {
    // The last three characters are "PDF", "pdf", "txt", "htm" and, for page.html, "tml". Just
    // "pdf" and "txt" open, so the match also keeps case.
    for (const char* name : {"book.PDF", "book.pdf", "notes.txt", "page.htm", "page.html"}) writeLocal(name);
    seedCloud("cloud.html");
    open();
    ASSERT_EQ(rows(), 1);
    openRow(0);
    EXPECT_TRUE(viewerShown());
    backToList();

    screen->touchDownAtSegmentIndex(1);
    screenDriver.settle();
    // Suffixes and files run side by side, and one row number has to fit both lists.
    ASSERT_EQ(screen->docLocSuffixs().size(), screen->fileList().size());
    for (int row = 0; row < rows(); ++row) {
        // The name is read back from the screen, so the expectation does not depend on the order
        // of the folder listing.
        const std::string name = screen->fileList()[static_cast<std::size_t>(row)];
        SCOPED_TRACE(name);
        openRow(row);
        const bool opens = name == "book.pdf" || name == "notes.txt";
        EXPECT_EQ(viewerShown(), opens);
        if (!opens) {
            EXPECT_EQ(latestAlertMessage(), EBookViewController::kUnsupportedText);
        }
        backToList();
    }
}

TEST_F(EBookViewControllerTest, CloudTapsNeedTheNetwork) {
    seedCloud("a.txt");
    open();
    // The network goes after the list has loaded. The row is there to tap, and the refusal comes
    // from the tap itself.
    network->setFlags(0);
    openRow(0);
    EXPECT_FALSE(viewerShown());
    EXPECT_EQ(latestAlertMessage(), "当前网络不可用！");
    network->setFlags(platform::net::kReachabilityFlagReachable);
}

}  // namespace
}  // namespace velora::app
