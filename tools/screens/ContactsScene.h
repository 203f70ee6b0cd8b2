#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/contacts/ContactsViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "testserver/CloudAccount.h"
#include "testserver/ContactSyncService.h"
#include "testserver/TestServer.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The contacts screens in `window`, on a contacts service of the scene's own
// that the sync engines point at while the scene lives, over a device book
// of three people in the loopback's data folder:
//   "contacts.png"        the contacts screen with its dates and counts, a
//                         merge held at 40 % and the sync log open
//   "cloud-contacts.png"  the cloud book by initial letter, a contact shown
// The session's token is the scene's account's while it lives. Main thread only.
class ContactsScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    // Dates and log times the scene shows, so that its pictures stay the same.
    static constexpr const char* kMergeDate = "2026-12-01 09:30:00";
    static constexpr const char* kUploadDate = "2026-11-28 20:15:42";

    ContactsScene(ScreensLoopback& loopback, UIWindow& window, SceneClock& clock);
    ~ContactsScene();
    ContactsScene(const ContactsScene&) = delete;
    ContactsScene& operator=(const ContactsScene&) = delete;

    // Writes both pictures; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    UIWindow& window_;
    SceneClock& clock_;
    testserver::TestServer server_;
    testserver::CloudAccount account_;
    std::unique_ptr<testserver::ContactSyncService> service_;
    std::shared_ptr<app::ContactsViewController> screen_;
    std::shared_ptr<UINavigationController> navigation_;

    void seed();
    bool writeContacts(const Writer& write);
    bool writeCloudBook(const Writer& write);
};

}  // namespace velora::screens
