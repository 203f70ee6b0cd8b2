// The walk's contacts, message records and backup settings: the device book
// backed up to the loopback contacts service, a contact changed there as
// another device would, the book restored and the sync log read; the SMS and
// MMS records with a picture attachment opened, and the instant-messaging
// records; then the automatic backup switched and the caches cleared.

#include "support/app/ApplicationWalk.h"

#include <algorithm>
#include <fstream>

#include "Classes/contacts/CloudContactsViewController.h"
#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/messages/AttachButton.h"
#include "Classes/messages/MMSRecordsViewController.h"
#include "Classes/messages/RecordsViewCell.h"
#include "Classes/messages/TolvanRecordsViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/stores/AddressBookConstants.h"
#include "support/app/DeviceBookRecords.h"
#include "testserver/MessageScreenSeeds.h"

using namespace velora;
using namespace velora::app;

namespace {

using stores::AB;
using testsupport::DeviceBookRecords;
using testserver::MessageScreenSeeds;
using testserver::MessageStore;

// Searched for later as plain text in the uploaded vCard, so it has to be eleven bare digits,
// without spaces or dashes.
constexpr const char* kOldPhone = "13800000001";
// The number the other device gives the first contact in the cloud.
constexpr const char* kNewPhone = "13911112222";
constexpr const char* kCachedFile = "walk-thumbnail.png";

// The phone property holds a list of labelled numbers, so the single number is wrapped as one
// entry with the mobile label, while the names are stored as plain text.
void addDevicePerson(const char* lastName, const char* firstName, const char* phone) {
    DeviceBookRecords::addPerson({{AB::kPersonLastNameProperty, lastName},
                                  {AB::kPersonFirstNameProperty, firstName},
                                  {AB::kPersonPhoneProperty,
                                   Value(DeviceBookRecords::phones({{phone, AB::kPersonPhoneMobileLabel}}))}});
}

// The mobile numbers of the device book as saved.
std::vector<std::string> devicePhones() {
    // Reads the saved book, so changes not yet saved do not count. Without a book the list is
    // empty. Every phone entry is taken, whatever its label, so a doubled contact shows up as an
    // extra number.
    std::vector<std::string> numbers;
    const auto book = DeviceBookRecords::savedBook();
    if (!book) return numbers;
    for (const auto& person : book->copyArrayOfAllPeople()) {
        for (const auto& entry : DeviceBookRecords::entriesOf(*person, AB::kPersonPhoneProperty)) {
            numbers.push_back(entry.second);
        }
    }
    // Sorted as text, so that the comparison does not depend on the order in which a restore
    // writes the people back.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::shared_ptr<AttachButton>> attachmentsOf(const RecordsViewCell& row) {
    std::vector<std::shared_ptr<AttachButton>> buttons;
    // A row without a grid is a plain message and gives an empty list, so the caller can check the
    // count without looking at the grid itself.
    if (!row.attachmentGrid()) return buttons;
    for (const auto& view : row.attachmentGrid()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<AttachButton>(view)) buttons.push_back(button);
    }
    return buttons;
}

// The master column's right edge beside its rows, as the screen shows it.
std::vector<std::uint32_t> masterColumnEdge() {
    // Samples the five columns just left of the edge over rows 100 to 599, which makes 2,500
    // pixels. They are always read in the same order, so two samples are equal only if every pixel
    // is.
    constexpr int kEdgeWidth = 5;
    const auto shot = platform::ui::ScreenSnapshot::image();
    std::vector<std::uint32_t> pixels;
    // Without a snapshot the result is empty, and two empty results would compare equal.
    if (!shot) return pixels;
    const auto column = static_cast<int>(QuindleforIpadAppDelegate::kMasterColumnWidth);
    for (int y = 100; y < 600; ++y) {
        for (int x = column - kEdgeWidth; x < column; ++x) pixels.push_back(shot->bitmap().pixel(x, y));
    }
    return pixels;
}

std::filesystem::path cachesFolder() { return std::filesystem::path(Paths::homeDirectory()) / "Library/Caches"; }

}  // namespace

namespace velora::testsupport {

// No screen of the application opens the message records: they take the
// detail pane as the master list's own screens do, under its header.
void ApplicationWalk::showAsDetail(const std::shared_ptr<UIViewController>& screen) {
    const auto split = delegate->splitViewController();
    // The master column's controller is kept as the first of the pair and only the second is
    // exchanged, wrapped in a new navigation controller.
    split->setViewControllers({split->viewControllers().front(), std::make_shared<UINavigationController>(screen)});
    const auto header = split->view()->viewWithTag(RootViewController::kHeaderTag);
    ASSERT_TRUE(header);
    // Done after the exchange, because the detail pane's new view may have been added above the
    // header.
    split->view()->bringSubviewToFront(header);
    driver->settle();
}

void ApplicationWalk::fillTheDeviceBook() {
    AddrBook& device = AddrBook::sharedAddrBook();
    // The shared book needs its reference before anything can be read from it, so this comes first
    // and is checked before people are added.
    device.allocNewAddressRef();
    ASSERT_TRUE(device.addressBook());
    addDevicePerson("李", "雷", kOldPhone);
    addDevicePerson("韩", "梅梅", "13800000002");
}

void ApplicationWalk::runContactsTile(ContactsViewController& screen, int tile) {
    driver->longPress(*screen.tile(tile), 0.1);
    driver->settle();
    // Checked right after the press: a tile finished by an earlier run could otherwise satisfy the
    // wait below without any run having started.
    ASSERT_TRUE(screen.curSync()) << "tile " << tile << " starts a run";
    // The run is over only when the tile says so, no alert is open and the notice is out of sight.
    // A notice still attached but faded to an alpha of 0.01 or less counts as gone, so the wait
    // does not hang on the rest of its fade.
    ASSERT_TRUE(waitFor([&] {
        return screen.tile(tile)->isFinsh() && UIAlertView::visibleAlerts().empty() &&
               !(screen.progressHUD()->superview() && screen.progressHUD()->alpha() > 0.01);
    }));
    // The finished tile fills up to its hundred per cent on screen.
    ASSERT_TRUE(waitFor([&] { return screen.tile(tile)->presentValue() == 100; }));
}

// Pushed over the contacts screen, the cloud address book keeps to the
// detail pane.
void ApplicationWalk::seeTheCloudAddressBook(ContactsViewController& contacts) {
    // Taken while the contacts screen is still at rest, as the reference for the same strip after
    // the push. If the pushed screen spilled over the master column, the pixels would differ.
    const auto edge = masterColumnEdge();
    driver->tap(*contacts.contactBtn());
    driver->advance(UINavigationController::kTransitionDuration);
    const auto book = detail<CloudContactsViewController>();
    ASSERT_TRUE(book) << "the cloud address book";
    ASSERT_TRUE(waitFor([&] { return book->contactList().size() == 2 && book->popBtn()->isEnabled(); }));
    driver->advance(1);
    EXPECT_EQ(masterColumnEdge(), edge) << "the master column's edge as beside the contacts screen";
    picture("cloud-contacts");
    driver->tap(*book->popBtn());
    driver->advance(UINavigationController::kTransitionDuration);
    // Compares addresses, so the pop must bring back the very screen that the caller still holds.
    EXPECT_EQ(detail<ContactsViewController>().get(), &contacts);
}

void ApplicationWalk::backUpAndRestoreContacts() {
    // Set before the screen opens, since the cloud count it shows comes from this server.
    ContactSyncSettings::shared().setBaseAddress(server.baseUrl());
    MeantClipping::markContactsScreens(driver->layoutCheck());
    ASSERT_NO_FATAL_FAILURE(fillTheDeviceBook());

    tapMasterRow("通讯录");
    const auto contacts = detail<ContactsViewController>();
    ASSERT_TRUE(contacts) << "the contacts screen";
    // The label stays empty until the cloud's count is known, so any text, a zero included, ends
    // the wait.
    ASSERT_TRUE(waitFor([&] { return !contacts->cloudCount()->text().empty(); }));
    EXPECT_EQ(contacts->myCount()->text(), "2");
    // In the detail pane the log panel reaches two points past the screen's edge.
    driver->layoutCheck().markMeantToClip(contacts->detail());
    picture("contacts");

    ASSERT_NO_FATAL_FAILURE(runContactsTile(*contacts, ContactsViewController::kUploadTile));
    ASSERT_EQ(loopback->contacts().book().count(), 2u) << "the cloud holds the device book";
    picture("contacts-backed-up");

    int changed = 0;
    for (const auto& contact : loopback->contacts().book().contacts()) {
        std::string vcard = contact.vcard;
        const auto at = vcard.find(kOldPhone);
        if (at == std::string::npos) continue;
        // The card is put back under its own sourceID, so that the restore meets a known contact
        // with a new number and not a third person.
        loopback->contacts().book().put(contact.sourceID, vcard.replace(at, std::string(kOldPhone).size(), kNewPhone));
        ++changed;
    }
    // Zero would mean that the number did not survive the backup as plain digits, two that the
    // backup stored the contact twice.
    ASSERT_EQ(changed, 1) << "the backed-up contact is in the cloud";
    ASSERT_NO_FATAL_FAILURE(runContactsTile(*contacts, ContactsViewController::kDownloadTile));
    // The old number must be gone and the untouched contact still there. Had the restore added a
    // contact instead of changing one, three or more numbers would be listed.
    EXPECT_EQ(devicePhones(), (std::vector<std::string>{"13800000002", kNewPhone})) << "restored, none doubled";
    picture("contacts-restored");

    const auto logButton = driver->find<UIButton>(
        [](const UIButton& button) { return button.currentTitle() == ContactsViewController::kLogButtonTitle; });
    ASSERT_TRUE(logButton);
    driver->tap(*logButton);
    ASSERT_FALSE(contacts->detail()->isHidden());
    // One row for each run so far, the backup and the restore.
    EXPECT_EQ(contacts->detail()->table()->numberOfRowsInSection(0), 2);
    picture("contacts-sync-log");
    ASSERT_NO_FATAL_FAILURE(seeTheCloudAddressBook(*contacts));
    ContactSyncSettings::shared().useServerSet(false);
}

void ApplicationWalk::readTheMessageRecords() {
    MeantClipping::markMessageRecords(driver->layoutCheck());
    const std::string account = cloud->account().mobileNumber();
    MessageStore& store = cloud->messages();
    // Cleared first, because the waits below compare exact counts and records left from before
    // would keep them from ever being met.
    MessageScreenSeeds::clear(store, account);
    // Three texts and the one MMS below make the four rows awaited in the first list. The five
    // instant messages go in under another kind and must not appear there.
    MessageScreenSeeds::putTexts(store, account, MessageStore::kSmsMms, 3);
    store.put(account, MessageScreenSeeds::mms("mms-walk", account, "20130402000000", "春天的照片",
                                               MessageScreenSeeds::pictures(2)));
    MessageScreenSeeds::putTexts(store, account, MessageStore::kInstant, 5);

    const auto records = std::make_shared<MMSRecordsViewController>();
    ASSERT_NO_FATAL_FAILURE(showAsDetail(records));
    ASSERT_TRUE(waitFor([&] {
        return !records->isLoading() && records->tableViewNumberOfRowsInSection(*records->mainTableView(), 0) == 4;
    }));
    picture("sms-mms-records");

    // The MMS is expected in the first row. The cast proves only the type of the cell; it is the
    // two attachments counted below that tell the MMS from a text.
    const auto mms = std::dynamic_pointer_cast<RecordsViewCell>(
        records->mainTableView()->cellForRowAtIndexPath(NSIndexPath(0, 0)));
    ASSERT_TRUE(mms);
    const auto attachments = attachmentsOf(*mms);
    ASSERT_EQ(attachments.size(), 2u) << "the MMS shows its pictures";
    driver->tap(*attachments.front());
    driver->advance(1);
    // The dark view may exist without being on screen, so its parent is checked as well. After the
    // closing tap, a view that is gone and one merely taken off both count as closed.
    ASSERT_TRUE(records->blackView() && records->blackView()->superview()) << "the picture opens over the list";
    picture("mms-attachment");
    driver->tap(*records->blackView());
    EXPECT_FALSE(records->blackView() && records->blackView()->superview());

    const auto instant = std::make_shared<TolvanRecordsViewController>();
    ASSERT_NO_FATAL_FAILURE(showAsDetail(instant));
    ASSERT_TRUE(waitFor([&] { return !instant->isLoading() && instant->valueArray().size() == 5; }));
    picture("instant-messaging-records");
}

void ApplicationWalk::changeTheBackupSettings() {
    const auto settings = openSettings();
    ASSERT_TRUE(settings) << "the settings sheet";
    // The two toggles expect the setting to be off at first: this one must store true, the later
    // one false, which leaves the setting as it was found.
    driver->toggleSwitch(*settings->synchroBtn());
    // Reads the stored default and not the switch, so a switch that moved without saving its state
    // fails here.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));
    picture("settings-automatic-backup");
    // Its notice lets no touch through while it shows.
    driver->advance(SettingViewController::kBackupStartingSeconds + 0.5);
    driver->toggleSwitch(*settings->synchroBtn());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(BackupSettings::kAutomaticSynchronizationKey));

    std::filesystem::create_directories(cachesFolder());
    // The stream is a temporary, closed and written out at the end of this statement, so the file
    // is complete before the caches are cleared.
    std::ofstream(cachesFolder() / kCachedFile) << "thumbnail";
    // No control of the sheet starts the clearing, so the walk calls it.
    settings->clear();
    ASSERT_FALSE(UIAlertView::visibleAlerts().empty());
    // The newest alert is the last in the list, so an older one still open would not be mistaken
    // for this message.
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(), "清除缓存成功");
    EXPECT_FALSE(std::filesystem::exists(cachesFolder() / kCachedFile));
    picture("cache-cleared");
    // The alert has to be closed first, as it lies over the sheet and its button for leaving.
    driver->pressAlertButton("确认");
    driver->tap(*driver->viewWithText("完成"));
    driver->advance(kMasterListPause);
    ASSERT_FALSE(presented<SettingViewController>());
}

}  // namespace velora::testsupport
