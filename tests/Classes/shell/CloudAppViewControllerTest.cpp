// The apps page: its four buttons open the configured addresses, by tag.

#include "Classes/shell/CloudAppViewController.h"

#include <gtest/gtest.h>

#include "Classes/session/signin/SignInSettings.h"
#include "Classes/session/VersionCheckSettings.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/URLOpener.h"
#include "Classes/uikit/OutsideAddress.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/ui/VisibleAlerts.h"
#include "support/ui_testing/ScreenDriver.h"

using namespace velora;
using namespace velora::app;

namespace {

// Taps on the page's buttons end in the opener installed here, which keeps the addresses in order,
// so the tests compare what was asked for without leaving the process.
class CloudAppViewControllerTest : public ::testing::Test {
protected:
    testsupport::ScreenDriver driver;
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();
    std::shared_ptr<CloudAppViewController> apps =
        std::make_shared<CloudAppViewController>(CloudAppViewController::kNibName);

    void SetUp() override {
        platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        UIApplication::sharedApplication().setURLOpener(opener);
        // The store pages of the release set, where no loopback address varies.
        VersionCheckSettings::shared().useServerSet(true);
        driver.keyWindow()->setRootViewController(apps);
        driver.settle();
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        driver.keyWindow()->setRootViewController(nullptr);
        // The opener and the version settings are shared by the whole process, so both are put
        // back; a default-constructed object written over the shared one undoes the server set
        // chosen in SetUp.
        UIApplication::sharedApplication().setURLOpener(nullptr);
        VersionCheckSettings::shared() = VersionCheckSettings();
    }

    std::vector<std::string> opened() const {
        std::vector<std::string> addresses;
        for (const Url& url : opener->openedURLs()) addresses.push_back(url.absoluteString());
        return addresses;
    }
};

// Here the opener only records the address, as where no desktop takes it:
// the user is shown the address to open by hand.
TEST_F(CloudAppViewControllerTest, EachButtonOpensTheAddressOfItsTag) {
    std::vector<std::string> notices;
    // The tags are walked in ascending order, and the expected addresses below stand in that same
    // order, one for each tag.
    for (int tag = CloudAppViewController::kFirstAppTag; tag <= CloudAppViewController::kLastAppTag; ++tag) {
        driver.tap(*driver.viewWithTag(tag));
        for (const auto& alert : UIAlertView::visibleAlerts()) notices.push_back(alert->message());
        // The notice is closed before the next tap; left up, it would be collected again with the
        // next one and the two lists would no longer match.
        testsupport::dismissVisibleAlerts();
    }
    const SignInSettings& settings = SignInSettings::shared();
    const std::vector<std::string> addresses = {"https://release-store.invalid/app/id560000101",
                                                "https://release-store.invalid/app/id560000102",
                                                settings.musicSiteAddress, settings.paymentSiteAddress};
    EXPECT_EQ(opened(), addresses);
    // The sizes are asserted first because the loop below indexes both lists and would otherwise
    // run past the end of a shorter one.
    ASSERT_EQ(notices.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) EXPECT_EQ(notices[i], OutsideAddress::kNotice + addresses[i]);
    EXPECT_TRUE(apps->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation::Portrait));
}

// A picture alone does not say what a button opens: each has its name
// right below it.
TEST_F(CloudAppViewControllerTest, EachButtonIsNamedBelowIt) {
    const std::vector<std::string> names = {"微博", "云笔记", "音乐", "支付"};
    for (int tag = CloudAppViewController::kFirstAppTag; tag <= CloudAppViewController::kLastAppTag; ++tag) {
        const auto button = driver.viewWithTag(tag);
        ASSERT_NE(button, nullptr);
        // The first tag maps to index 0. With at(), a range of tags that outgrows the names throws
        // instead of reading past the end.
        const auto name = driver.viewWithText(names.at(static_cast<std::size_t>(tag - CloudAppViewController::kFirstAppTag)));
        ASSERT_NE(name, nullptr) << tag;
        // The picture's frame inside the button is settled by layout, so that is forced before
        // measuring.
        button->layoutIfNeeded();
        const auto& picture = *std::static_pointer_cast<UIButton>(button)->imageView();
        // The picture is measured rather than the button, whose frame may be larger, and it is
        // brought into the coordinates of the name's parent so that the two rectangles can be
        // compared.
        const CGRect drawn = picture.convertRectToView(picture.bounds(), name->superview().get());
        EXPECT_NEAR(CGRectGetMidX(name->frame()), CGRectGetMidX(drawn), 1) << tag;
        EXPECT_GE(CGRectGetMinY(name->frame()), CGRectGetMaxY(drawn)) << tag;
        // Together with the check above, the name must start from 0 to 10 points below the
        // picture: with a lower edge at 300, anywhere from 300 to 310.
        EXPECT_LE(CGRectGetMinY(name->frame()), CGRectGetMaxY(drawn) + 10) << tag;
        // tapAt returns the view that took the touch, so this holds only if the button's touch
        // area reaches down over its name.
        EXPECT_EQ(driver.tapAt(driver.screenCenterOf(*name)), button) << "a tap on the name opens it too";
    }
}

TEST_F(CloudAppViewControllerTest, AButtonWithAnotherTagOpensNothing) {
    // These values must stay outside the range of app tags; if a new button took one of them, the
    // list would have to change.
    for (int tag : {0, 100, 105}) {
        auto other = UIButton::buttonWithType(UIButtonType::Custom);
        other->setTag(tag);
        // The handler is called directly because this button is not on the page and could not be
        // tapped.
        apps->openCloudApp(*other);
    }
    EXPECT_TRUE(opened().empty());
}

}  // namespace
