/*
 * Prepares the contact-sync scene for tests of whole screens. SetUp() signs the shared session in
 * with the service account's number and token, show() puts a screen into the driver's window, and
 * pump() and alertTexts() let a test wait and look. Session, user defaults and network flags
 * belong to the process, so TearDown() resets them for the next test.
 */
#include "support/contacts/ContactsScreenFixture.h"

#include "Classes/ApplicationHooks.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::testsupport {

using platform::net::ManualNetworkFlagsSource;
using platform::net::NetworkFlagsSource;

void ContactsScreenFixture::SetUp() {
    ContactSyncFixture::SetUp();
    app::ApplicationHooks::install();
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    platform::UserDefaults::resetStandardUserDefaults();
    session.setUserID(account.mobileNumber());
    session.setAasToken(account.token());
    session.setGuestUser("1");
    network = ManualNetworkFlagsSource::install(platform::net::kReachabilityFlagReachable);
    MeantClipping::markContactsScreens(driver.layoutCheck());
}

void ContactsScreenFixture::TearDown() {
    service->replySwitches().releaseCount();
    // Window and fixture each hold the navigation controller. Both let go here, while the base
    // fixture is still up, so its screens do not outlast the scene unless a test holds them.
    driver.keyWindow()->setRootViewController(nullptr);
    navigation.reset();
    NetworkFlagsSource::install(nullptr);
    session.setUserID(std::nullopt);
    session.setAasToken(std::nullopt);
    session.setGuestUser(std::nullopt);
    dismissVisibleAlerts();
    platform::UserDefaults::resetStandardUserDefaults();
    ContactSyncFixture::TearDown();
}

void ContactsScreenFixture::show(const std::shared_ptr<UIViewController>& screen) {
    // Each call builds a new navigation controller with the screen as its root, so whatever was
    // pushed before is gone.
    navigation = std::make_shared<UINavigationController>(screen);
    driver.keyWindow()->setRootViewController(navigation);
    driver.settle();
}

bool ContactsScreenFixture::pump(const std::function<bool()>& done) { return ClockedPump::until(driver, done); }

std::string ContactsScreenFixture::alertTexts() {
    std::string texts;
    // One line for each alert, as "title|message"; with no alert on screen the result is empty.
    for (const auto& alert : UIAlertView::visibleAlerts()) texts += alert->title() + "|" + alert->message() + "\n";
    return texts;
}

}  // namespace velora::testsupport
