#pragma once

#include <functional>
#include <memory>

#include "Classes/session/core/AppContextManagement.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "support/app/ContactSyncFixture.h"
#include "support/ui_testing/ScreenDriver.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The contacts screens between a device book in a fresh data folder and the
// loopback contacts service: a fully signed-in user whose token the service
// takes, the application's resources, fresh user defaults, a reachable
// network that a test can switch, and the driver's key window to show a
// navigation controller in.
class ContactsScreenFixture : public ContactSyncFixture {
protected:
    ScreenDriver driver;
    app::AppContextManagement& session = app::AppContextManagement::shareAppContextManagement();
    std::shared_ptr<platform::net::ManualNetworkFlagsSource> network;
    std::shared_ptr<UINavigationController> navigation;

    void SetUp() override;
    void TearDown() override;

    // The controller as the root of a navigation controller in the key window.
    void show(const std::shared_ptr<UIViewController>& screen);
    // Waits for the loopback while the driver's clock moves on.
    bool pump(const std::function<bool()>& done);
    // The shown alerts as "title|message" lines.
    static std::string alertTexts();
};

}  // namespace velora::testsupport
