#include "Classes/media/EBookViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/media/EBookCell.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/ClockedPump.h"
#include "support/MeantClipping.h"
#include "support/TransferScreenFixture.h"
#include "support/VisibleAlerts.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;

class EBookViewControllerTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<EBookViewController> screen;
    std::shared_ptr<UINavigationController> navigation;
    std::string bookCatalog;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markDocumentScreens(screenDriver.layoutCheck());
        session.setOnline(std::nullopt);
        bookCatalog = cloud->store().createCatalog(cloud->store().rootCatalogID(), "books").value.catalogID;
        session.setEBookeCatalogID(bookCatalog);
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        TransferScreenFixture::TearDown();
    }

    // Waits for the loopback, then lets the indicator's fade end.
    bool pump(const std::function<bool()>& done) {
        const bool reached = ClockedPump::until(screenDriver, done);
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
        return reached;
    }
    std::string docFolder() const { return (folder.path() / "Documents/docFile").string(); }
    void seedCloud(const std::string& name) { cloud->store().addContent(bookCatalog, name, Bytes(50, 3)); }
    void writeLocal(const std::string& name) {
        std::filesystem::create_directories(docFolder());
        FileManager::defaultManager().writeAtomically(docFolder() + "/" + name, Bytes(10, 1));
    }
    bool listSettled() {
        return !screen->isHUDShown() && UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled();
    }
    void open() {
        screen = std::make_shared<EBookViewController>();
        navigation = std::make_shared<UINavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        screenDriver.keyWindow()->setRootViewController(navigation);
        // Where the split view shows its detail.
        navigation->view()->setFrame({{208, 20}, {816, 704}});
        screenDriver.settle();
        ASSERT_TRUE(pump([&] { return listSettled(); }));
    }
    int rows() { return screen->tableViewNumberOfRowsInSection(*screen->docTableView(), 0); }
    // Selects a row and lets a push transition end before the layout check looks.
    void tapRow(int row) {
        screen->tableViewDidSelectRowAtIndexPath(*screen->docTableView(), NSIndexPath(row, 0));
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
    }
    static std::string latestAlertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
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
    tapRow(0);
    EXPECT_TRUE(viewerShown());
    backToList();

    screen->touchDownAtSegmentIndex(1);
    screenDriver.settle();
    ASSERT_EQ(screen->docLocSuffixs().size(), screen->fileList().size());
    for (int row = 0; row < rows(); ++row) {
        const std::string name = screen->fileList()[static_cast<std::size_t>(row)];
        SCOPED_TRACE(name);
        tapRow(row);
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
    tapRow(0);
    EXPECT_FALSE(viewerShown());
    EXPECT_EQ(latestAlertMessage(), "当前网络不可用！");
    network->setFlags(platform::net::kReachabilityFlagReachable);
}

}  // namespace
}  // namespace velora::app
