/*
 * Drives the full-screen photo pager through deleting, sharing, copying and mailing, with a screen
 * driver that supplies taps and time and a loopback cloud that answers. Each test opens the pager
 * over a bare grid controller, acts on it, and pumps until the reply shows in the pager, a sheet
 * or an alert. Sheets and alerts have to be answered by pressing a button before the flow goes on.
 * Tear-down resets the shared mail setting and the grid's reload mark for later tests.
 */
#include "Classes/photos/browser/PbPhotoScrollViewController.h"

#include <gtest/gtest.h>

#include "Classes/cloudtree/OuterChainShareManagement.h"
#include "Classes/photos/browser/CiWebImageDataSource.h"
#include "Classes/session/Common.h"
#include "Classes/session/content/ContentModel.h"
#include "Classes/uikit/ProgressHUD.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/URLOpener.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testsupport::ClockedPump;

// The pager over photos of the loopback cloud, presented as the grid does.
class PbPhotoScrollViewControllerActionsTest : public testsupport::TransferScreenFixture {
protected:
    std::unique_ptr<CiImageCache> cache;
    CiWebImageManagerRef manager;
    // Stands in for the thumbnail grid. It presents the pager, so the pager has closed once this
    // controller presents nothing.
    std::shared_ptr<UIViewController> grid = std::make_shared<UIViewController>();
    std::shared_ptr<PbPhotoScrollViewController> pager;
    // Installed as the application's opener, it lets a test read back which addresses the pager
    // opened.
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();
    std::string photos;
    // The photos behind the pager, in its order.
    ArrayRef listed;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        testsupport::MeantClipping::markPhotoScreens(screenDriver.layoutCheck());
        cache = std::make_unique<CiImageCache>(folder / "ImageCache");
        manager = CiWebImageManager::create(*cache);
        photos = cloud->store().systemCatalogID("00019700101000000061");
        Config::getInstance().setStrMobileNumber(cloud->account().mobileNumber());
        UIApplication::sharedApplication().setURLOpener(opener);
        screenDriver.keyWindow()->setRootViewController(grid);
        screenDriver.settle();
    }
    void TearDown() override {
        // This setting is static and one test turns it off. Restoring it here also works when a
        // failed assertion ends that test early.
        MFMailComposeViewController::setCanSendMail(true);
        testsupport::dismissVisibleAlerts();
        // The window lets go of the grid before the fixture drops its pager, and the base
        // tear-down comes last because the driver is still needed here.
        screenDriver.keyWindow()->setRootViewController(nullptr);
        pager.reset();
        // A delete marks the grid for a reload, which the grid takes back as
        // it shows again; this grid is a stand-in that never does.
        Common::sharedManager().setBigPhotoDel(false);
        TransferScreenFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }
    // Seeds the given number of photos and opens the pager at the given index, which counts in the
    // server's list order and not in seeding order. Each file is 500 equal bytes and no real
    // picture, which is enough for tests of counts, titles and links.
    void open(int count, int index) {
        for (int i = 0; i < count; ++i) {
            cloud->store().addContent(photos, "p" + std::to_string(i) + ".jpg", Bytes(500, static_cast<std::uint8_t>(i)));
        }
        const Reply reply = post(Dict::make({{"contentType", 1}, {"startNumber", 1}, {"endNumber", 50}}), 3003);
        listed = ContentModel::modelsOfReply(reply.dict);
        auto source = CiWebImageDataSource::initWithArr(listed, CiWebImageDataSource::kPhotoType, manager.get());
        pager = PbPhotoScrollViewController::initWithDataSource(source, index, manager.get());
        grid->presentModalViewController(std::make_shared<UINavigationController>(pager), false);
        screenDriver.settle();
    }
    // Asking to delete just brings up a sheet; the button press confirms it. The server's answer
    // comes later, so callers pump for the new count.
    void deleteShownPhoto() {
        pager->trashPhoto();
        screenDriver.pressSheetButton(PbPhotoScrollViewController::kDeleteTitle);
    }
};

TEST_F(PbPhotoScrollViewControllerActionsTest, DeletingTheLastPhotoMovesBackAndTheOnlyOneCloses) {
    open(3, 2);
    deleteShownPhoto();
    ASSERT_TRUE(pump([&] { return pager->photoCount() == 2; }));
    // Index 2 of three photos is gone, so the pager steps back to 1, the last that remains. The
    // title counts from one, hence "2 of 2".
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->title(), "2 of 2");

    pager->scrollToIndex(0);
    screenDriver.settle();
    deleteShownPhoto();
    ASSERT_TRUE(pump([&] { return pager->photoCount() == 1; }));
    // Here a photo follows the deleted one, so the index stays 0 and the next photo moves into its
    // place.
    EXPECT_EQ(pager->currentIndex(), 0);
    ASSERT_TRUE(pager->photoViews()[0]);
    EXPECT_EQ(pager->photoViews()[0]->frame().origin.x, PbPhotoScrollViewController::kPageGap)
        << "the next photo stands in the slot";

    deleteShownPhoto();
    // With no photo left to show, the pager dismisses itself and the grid presents nothing.
    ASSERT_TRUE(pump([&] { return !grid->presentedViewController(); }));
}

TEST_F(PbPhotoScrollViewControllerActionsTest, ACancelledSheetOnlyRestartsTheTimer) {
    open(2, 0);
    screenDriver.advance(4);
    pager->trashPhoto();
    screenDriver.pressSheetButton(PbPhotoScrollViewController::kCancelTitle);
    // By now 8 seconds have passed since the pager opened but 4 since the cancel. The controls
    // still show because the count began anew with the cancel.
    screenDriver.advance(4);
    EXPECT_FALSE(pager->isChromeHidden()) << "the timer started again";
    EXPECT_EQ(pager->photoCount(), 2);
}

// The share button offers the link of the photo on screen, microblog
// entry and all, in a sheet at the button.
TEST_F(PbPhotoScrollViewControllerActionsTest, TheShareButtonOffersTheLinkOfTheShownPhoto) {
    open(3, 1);
    screenDriver.tapBarItem(*pager->shareButton());
    // The link has to come from the server first, so the sheet appears some time after the tap.
    ASSERT_TRUE(pump([] { return !UIActionSheet::visibleSheets().empty(); }));
    const auto sheet = UIActionSheet::visibleSheets().back();
    EXPECT_EQ(sheet->anchorBarButtonItem(), pager->shareButton());
    std::vector<std::string> titles;
    // A button without a title enters the list as an empty text, so it would show up as a
    // difference below.
    for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i).value_or(""));
    using Share = OuterChainShareManagement;
    EXPECT_EQ(titles, (std::vector<std::string>{Share::kMailTitle, Share::kCopyTitle, Share::kMicroblogTitle,
                                                Share::kCancelTitle}));

    screenDriver.pressSheetButton(Share::kCopyTitle);
    const std::string link = UIPasteboard::generalPasteboard().string().value_or("");
    // The store finds the shared photo by the last part of the link: from ".../abc" it gets "abc".
    const auto shared = cloud->store().sharedObject(link.substr(link.rfind('/') + 1));
    ASSERT_TRUE(shared) << link;
    // The pager was opened at index 1, so a match with list entry 1 shows that the link belongs to
    // the photo on screen and not to the first one.
    EXPECT_EQ(cloud->store().content(*shared)->contentName, listed->get(1).objectAs<ContentModel>()->contentName());
}

// The link goes to the pasteboard exactly; without mail the alert offers the
// mail application, whose address carries the link as one escaped value.
TEST_F(PbPhotoScrollViewControllerActionsTest, CopyPutsTheLinkAndTheMailFallbackEscapesIt) {
    open(1, 0);
    pager->copyImageLink();
    ASSERT_TRUE(pump([&] { return !pager->imageURL().empty(); }));
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), pager->imageURL());
    auto notice = ProgressHUD::HUDForView(pager->view());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->labelText(), PbPhotoScrollViewController::kCopiedText);
    // One second beyond the notice's time, so that it must be gone.
    screenDriver.advance(PbPhotoScrollViewController::kCopiedNoticeSeconds + 1);
    EXPECT_FALSE(ProgressHUD::HUDForView(pager->view()));

    MFMailComposeViewController::setCanSendMail(false);
    pager->mailShare();
    ASSERT_TRUE(pump([&] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(), PbPhotoScrollViewController::kMailErrorText);
    // Confirming the alert is what opens the mail address read below.
    screenDriver.pressAlertButton(PbPhotoScrollViewController::kOkTitle);
    ASSERT_FALSE(opener->openedURLs().empty());
    const std::string mailto = opener->openedURLs().back().absoluteString();
    // A backward search that starts at position 0 can match just there, so this checks how the
    // address begins.
    EXPECT_EQ(mailto.rfind(std::string("mailto:") + Config::kPhotoLinkMailTo + "?cc=", 0), 0u) << mailto;
    // "&subject=" has 9 characters, so adding 9 lands on the first character of the value.
    const std::string subject = mailto.substr(mailto.find("&subject=") + 9);
    // A raw '&' or '#' in the link would end the subject early and cut the link off. As the text
    // runs to the end of the address, this also shows that no further field follows the subject.
    for (char raw : {'&', '=', '?', '#'}) EXPECT_EQ(subject.find(raw), std::string::npos) << raw << " in " << subject;
}

}  // namespace
}  // namespace velora::app
