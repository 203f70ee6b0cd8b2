/*
 * Pictures the contacts screen during a merge and then the cloud book, with the scene's own server
 * standing in for the contacts service. The constructor starts the server and points the sync
 * settings and the session token at it; the destructor undoes this. writeScreens seeds the device
 * book, dates and log before the screen is made, then takes the pictures in a fixed order, because
 * writeCloudBook goes on from the screen and navigation controller that writeContacts leaves
 * behind. Replies are held on the service to freeze the merge, and the clock is pinned while a
 * picture is taken.
 */
#include "tools/screens/ContactsScene.h"

#include <chrono>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/stores/AddressBook.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/StandingSpinner.h"

namespace velora::screens {

namespace {

using platform::stores::AB;

// The cloud book of the second picture, every kind of row on its first contact.
constexpr const char* kCloudBook =
    R"({"contactList":[)"
    R"({"contactId":"11","name":"张伟","mobile":["13800138000"],"workTel":["010-88886666"],"homeTel":["021-55550000"],)"
    R"("homeMail":["zhangwei@example.com","zw@work.example.com"],"homeFax":["10001"]},)"
    R"({"contactId":"12","name":"Anna","mobile":["13900001111"]},)"
    R"({"contactId":"13","name":"陈静","mobile":["13700002222"]},)"
    R"({"contactId":"14","name":"李雷","workTel":["010-66668888"]},)"
    R"({"contactId":"15","name":"刘洋","mobile":["13600003333"]},)"
    R"({"contactId":"16","name":"Bob","homeMail":["bob@example.com"]},)"
    R"({"contactId":"17","name":"王小明","mobile":["13500004444"]},)"
    R"({"contactId":"18","name":"110报警"}]})";

}  // namespace

// The server is started before its address is handed to the sync settings.
ContactsScene::ContactsScene(ScreensLoopback&, UIWindow& window, SceneClock& clock) : window_(window), clock_(clock) {
    server_.start();
    service_ = std::make_unique<testserver::ContactSyncService>(server_, account_);
    app::ContactSyncSettings::shared().setBaseAddress(server_.baseUrl());
    app::AppContextManagement::shareAppContextManagement().setAasToken(account_.token());
}

// The screens go first, while the service still stands; held replies are then released before the
// switches and the server stop. The token is cleared, not set back to an earlier value.
ContactsScene::~ContactsScene() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    window_.setRootViewController(nullptr);
    navigation_.reset();
    screen_.reset();
    service_->releaseReplies();
    service_->replySwitches().stop();
    server_.stop();
    app::ContactSyncSettings::shared().useServerSet(false);
    app::AppContextManagement::shareAppContextManagement().setAasToken(std::nullopt);
}

bool ContactsScene::writeScreens(const Writer& write) {
    seed();
    bool written = writeContacts(write);
    // writeCloudBook is called first in the expression, so a failed first picture does not skip
    // the second.
    return writeCloudBook(write) && written;
}

void ContactsScene::seed() {
    app::AddrBook& book = app::AddrBook::sharedAddrBook();
    book.allocNewAddressRef();
    for (const auto& [family, given] : {std::pair{"张", "伟"}, std::pair{"陈", "静"}, std::pair{"Li", "Lei"}}) {
        auto person = platform::stores::AddressBookRecord::createPerson();
        person->setValue(AB::kPersonLastNameProperty, family);
        person->setValue(AB::kPersonFirstNameProperty, given);
        book.addressBook()->addRecord(person);
    }
    book.addressBook()->save();

    const std::string user = app::AppContextManagement::shareAppContextManagement().userID().value_or("");
    // The key is the user ID followed by "Contact": user "42" gives "42Contact", and no user gives
    // plain "Contact". The slots hold the merge date, the upload date and an empty third entry.
    UserDefaults::standardUserDefaults().setObject(Value(Array::make({kMergeDate, kUploadDate, ""})), user + "Contact");
    auto log = Array::make();
    for (const auto& [time, status, traffic, changed] :
         {std::tuple{"2026年12月01日 09:30:00", "合并成功", "12.48KB", "已修改5"},
          std::tuple{"2026年11月28日 20:15:42", "上传成功", "3.91KB", "已修改3"}}) {
        log->push(Value(Dict::make({{"TIME", time}, {"STATUS", status}, {"DISCHARGE", traffic}, {"OPERATE", changed}})));
    }
    app::Common::sharedManager().saveContactLog(log);
}

bool ContactsScene::writeContacts(const Writer& write) {
    screen_ = std::make_shared<app::ContactsViewController>();
    navigation_ = std::make_shared<UINavigationController>(screen_);
    window_.setRootViewController(navigation_);
    // The first load is let through before replies are held further down; otherwise the count
    // could be held up with the merge.
    ScreensLoopback::pumpUntil([this] { return !screen_->cloudCount()->text().empty(); });
    ScreensLoopback::runFor(500);

    // The overlay's spinner and the tile's climb run on the standing clock,
    // moved only by the scene's steps, so the picture is the same each time.
    clock_.pin();
    // The overlay's spinner started with the screen, on the running clock.
    StandingSpinner::restartIn(*screen_->progressHUD());
    // Held before the tile is pressed, so that the merge cannot run past its sending step.
    service_->holdReplies();
    screen_->buttonPressAction(app::ContactsViewController::kMergeTile);
    const bool held = ScreensLoopback::pumpUntil(
        [this] { return screen_->curSync() && screen_->curSync()->curStep() == app::SyncNetworkEngine::kSendData; });
    // Progress is set by hand, as the held merge would not reach a repeatable value by itself.
    if (held) screen_->curSync()->setProgress(0.4f);
    ScreensLoopback::runFor(100);
    // 75 steps of 20 ms make 1.5 s. Running the loop after each one lets the tile climb gradually
    // instead of in a single jump.
    for (int step = 0; step < 75; ++step) {
        clock_.step(std::chrono::milliseconds(20));
        ScreensLoopback::runFor(2);
    }
    screen_->beginToSync();
    ScreensLoopback::runFor(100);
    // If the merge never reached the sending step, write is not called and the result is false.
    const bool written = held && write("contacts.png", *window_.rootViewController()->view());
    clock_.unpin();

    // The merge is let finish before writeCloudBook uses the same screen and service.
    service_->releaseReplies();
    ScreensLoopback::pumpUntil([this] { return screen_->tile(app::ContactsViewController::kMergeTile)->isFinsh(); });
    ScreensLoopback::runFor(500);
    return written;
}

bool ContactsScene::writeCloudBook(const Writer& write) {
    // The reply is set before getMyContacts asks for it.
    service_->replySwitches().setQueryJson(std::string(kCloudBook));
    screen_->getMyContacts();
    // The cast gives null when the cloud book is not on top of the stack, and no picture is then
    // taken.
    auto cloud = std::dynamic_pointer_cast<app::CloudContactsViewController>(navigation_->topViewController());
    if (!cloud) return false;
    const bool listed = ScreensLoopback::pumpUntil([&] { return cloud->popBtn()->isEnabled(); });
    ScreensLoopback::runFor(500);
    cloud->tableViewDidSelectRowAtIndexPath(*cloud->table(), {0, 5});
    ScreensLoopback::runFor(300);
    // Whatever still moves ends on the standing clock, however slow the run.
    clock_.pin();
    clock_.step(std::chrono::seconds(1));
    ScreensLoopback::runFor(100);
    // An unfinished or empty list counts as a failure, so a blank book is never written.
    const bool written = listed && !cloud->sectionArray().empty() && write("cloud-contacts.png", *navigation_->view());
    clock_.unpin();
    return written;
}

}  // namespace velora::screens
