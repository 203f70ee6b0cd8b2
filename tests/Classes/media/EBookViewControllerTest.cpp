#include "Classes/media/EBookViewController.h"

#include <gtest/gtest.h>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/EBookCell.h"
#include "support/DocumentScreenFixture.h"
#include "support/VisibleAlerts.h"

namespace velora::app {
namespace {

class EBookViewControllerTest : public testsupport::DocumentScreenFixture<EBookViewController> {
protected:
    std::string bookCatalog;

    void SetUp() override {
        DocumentScreenFixture::SetUp();
        bookCatalog = cloud->store().createCatalog(cloud->store().rootCatalogID(), "books").value.catalogID;
        session.setEBookeCatalogID(bookCatalog);
    }
    void seedCloud(const std::string& name) { cloud->store().addContent(bookCatalog, name, Bytes(50, 3)); }
    bool viewerShown() { return std::dynamic_pointer_cast<DocDetailViewController>(navigation->topViewController()) != nullptr; }
    void backToList() {
        testsupport::dismissVisibleAlerts();
        if (viewerShown()) navigation->popViewControllerAnimated(false);
        screenDriver.settle();
    }
};

// The whole folder comes in one reply: 35 books, no "more" row.
TEST_F(EBookViewControllerTest, TheWholeFolderComesAtOnce) {
    for (int i = 0; i < 35; ++i) seedCloud("book" + std::to_string(100 + i) + ".txt");
    open();
    EXPECT_EQ(rows(), 35);
    EXPECT_FALSE(screen->ishasMore());
    screenDriver.scrollTableToRow(*screen->docTableView(), NSIndexPath(0, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<EBookCell>(screen->docTableView()->cellForRowAtIndexPath(NSIndexPath(0, 0))));
}

// Only the listed formats open; a local name is judged by its last three
// characters, so ".html" and ".htm" files are refused while a cloud "html" opens.
TEST_F(EBookViewControllerTest, OnlyListedFormatsOpen) {
    for (const char* name : {"book.PDF", "book.pdf", "notes.txt", "page.htm", "page.html"}) writeLocal(name);
    seedCloud("cloud.html");
    open();
    ASSERT_EQ(rows(), 1);
    openRow(0);
    EXPECT_TRUE(viewerShown());
    backToList();

    screen->touchDownAtSegmentIndex(1);
    screenDriver.settle();
    ASSERT_EQ(screen->docLocSuffixs().size(), screen->fileList().size());
    for (int row = 0; row < rows(); ++row) {
        const std::string name = screen->fileList()[static_cast<std::size_t>(row)];
        SCOPED_TRACE(name);
        openRow(row);
        const bool opens = name == "book.pdf" || name == "notes.txt";
        EXPECT_EQ(viewerShown(), opens);
        if (!opens) EXPECT_EQ(latestAlertMessage(), EBookViewController::kUnsupportedText);
        backToList();
    }
}

TEST_F(EBookViewControllerTest, CloudTapsNeedTheNetwork) {
    seedCloud("a.txt");
    open();
    network->setFlags(0);
    openRow(0);
    EXPECT_FALSE(viewerShown());
    EXPECT_EQ(latestAlertMessage(), "当前网络不可用！");
    network->setFlags(platform::net::kReachabilityFlagReachable);
}

}  // namespace
}  // namespace velora::app
