/*
 * Runs contact-sync engines between a device address book and a loopback contacts service, then
 * reads both sides back in one comparable form. SetUp starts the server before its address goes
 * into the shared settings. A test fills the book with addFixtureBook and calls run or runFresh,
 * which start the engine and pump the main loop until the recorder has seen the end. deviceBook
 * and cloudBook turn contacts into canonical texts in multisets, so the two can be compared
 * whatever their order, while duplicates still count.
 */
#include "support/app/ContactSyncFixture.h"

#include "Classes/contacts/sync/BookWritingEngine.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/ContactSyncFrame.h"
#include "testserver/ContactVCardFields.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

using namespace velora::platform::stores;

namespace {
constexpr auto kPatience = std::chrono::seconds(60);

Value address(std::initializer_list<std::pair<const char*, const char*>> parts) {
    auto dict = Dict::make();
    for (const auto& [key, part] : parts) dict->set(key, part);
    return Value(dict);
}

Value messaging(const char* service, const char* user) {
    return Value(Dict::make({{AB::kPersonInstantMessageServiceKey, service}, {AB::kPersonInstantMessageUsernameKey, user}}));
}
}  // namespace

void ContactSyncFixture::SetUp() {
    DeviceBookFixture::SetUp();
    server.start();
    service = std::make_unique<ContactSyncService>(server, account);
    app::ContactSyncSettings::shared().setBaseAddress(server.baseUrl());
    app::GlobalDataManager::setGlobal_owner(nullptr);
}

void ContactSyncFixture::TearDown() {
    // The service lets its replies go before the server is stopped. The base fixture comes last
    // because it resets the shared address book this class worked on.
    service->releaseReplies();
    server.stop();
    // The settings and the global owner are shared by the whole process and would otherwise carry
    // over into the next test.
    app::ContactSyncSettings::shared().useServerSet(false);
    app::GlobalDataManager::setGlobal_owner(nullptr);
    dismissVisibleAlerts();
    DeviceBookFixture::TearDown();
}

bool ContactSyncFixture::pumpUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kPatience); }

bool ContactSyncFixture::run(const std::shared_ptr<app::SyncNetworkEngine>& engine, const std::string& session) {
    engine->setDelegate(recorder);
    // An empty session stands for the account's own token; a test passes another one to start the
    // engine with a session of its choice.
    engine->startWithMSession(session.empty() ? account.token() : session);
    // The cast gives null for an engine that writes no book, and then the recorder's end alone
    // finishes the wait. For a writing engine both must hold, since the end may be reported while
    // it still writes.
    auto writer = std::dynamic_pointer_cast<app::BookWritingEngine>(engine);
    return pumpUntil([&] { return recorder->ended() && !(writer && writer->isWriting()); });
}

void ContactSyncFixture::runFresh(const std::shared_ptr<app::SyncNetworkEngine>& engine) {
    // The recorder is replaced before run hands it to the engine as delegate, so failures of an
    // earlier run are not counted here.
    recorder = std::make_shared<SyncEngineRecorder>();
    ASSERT_TRUE(run(engine));
    // Comparing with an empty list, rather than asking whether it is empty, prints the codes and
    // messages when the test fails.
    EXPECT_EQ(recorder->failures(), (std::vector<std::pair<std::int32_t, std::string>>{}));
}

int ContactSyncFixture::addFixtureBook() {
    // Two mobiles and two children share a label, and "自定义" is a label of its own, so entries
    // cannot be told apart by label alone. The birthday falls on a leap day.
    RecordRef zhang = addPerson(
        {{AB::kPersonLastNameProperty, "张"},
         {AB::kPersonFirstNameProperty, "三"},
         {AB::kPersonPhoneProperty,
          Value(phones({{"13800000000", AB::kPersonPhoneMobileLabel}, {"13900000000", AB::kPersonPhoneMobileLabel},
                        {"555", "自定义"}, {"020-1234", AB::kPersonPhoneOtherFAXLabel}}))},
         {AB::kPersonAddressProperty,
          Value(multi(AB::kMultiDictionaryPropertyType,
                      {{address({{AB::kPersonAddressCountryKey, "中国"}, {AB::kPersonAddressCityKey, "北京"},
                                 {AB::kPersonAddressStreetKey, "长安街1号"}}),
                        AB::kHomeLabel}}))},
         {AB::kPersonBirthdayProperty, day("1980-02-29")},
         {AB::kPersonDateProperty,
          Value(multi(AB::kMultiDateTimePropertyType, {{day("2005-06-01"), AB::kPersonAnniversaryLabel}}))},
         {AB::kPersonRelatedNamesProperty,
          Value(phones({{"大宝", AB::kPersonChildLabel}, {"二宝", AB::kPersonChildLabel}}))},
         {AB::kPersonInstantMessageProperty,
          Value(multi(AB::kMultiDictionaryPropertyType,
                      {{messaging(AB::kPersonInstantMessageServiceQQ, "10001"), AB::kOtherLabel},
                       {messaging(AB::kPersonInstantMessageServiceMSN, "z@msn"), AB::kOtherLabel}}))},
         {AB::kPersonNoteProperty, "第一行\r\n第二行"}});
    RecordRef jose = addPerson({{AB::kPersonFirstNameProperty, "José"}, {AB::kPersonLastNameProperty, "Müller"},
                                {AB::kPersonPhoneProperty, Value(phones({{"+49 30 1", AB::kWorkLabel}}))}});
    // The semicolon and the backslash have a meaning of their own in vCard text, so this name
    // survives a sync only if both are escaped and read back properly.
    RecordRef odd = addPerson({{AB::kPersonLastNameProperty, "a;b"}, {AB::kPersonFirstNameProperty, "c\\d"}});
    addGroup("Work", {zhang, jose});
    addGroup(" ", {odd});
    addGroup("Empty");
    // Must equal the number of addPerson calls above.
    return 3;
}

std::multiset<std::string> ContactSyncFixture::deviceBook() {
    // Read without the engine hearing of it.
    const auto engine = addrBook.delegate();
    addrBook.setDelegate({});
    std::string payload;
    addrBook.loadAddressBookForNetwork(payload);
    addrBook.setDelegate(engine);
    // The payload is put into the same kind of frame a send_data request has, with a command line,
    // a blank line and the data, so that the test server's parser can read it.
    auto frame = ContactSyncFrame::parse("BEGIN[[\ncmd=send_data\n\n" + payload + "]]END");
    std::multiset<std::string> book;
    auto people = frame ? frame->devicePeople() : std::nullopt;
    EXPECT_TRUE(people);
    // A frame that does not parse and one without readable persons both end here: the test is
    // marked as failed and gets an empty book instead of a null dereference.
    if (!people) return book;
    for (const DevicePerson& person : *people) book.insert(ContactVCardFields(person.vcard).canonical(true));
    return book;
}

std::multiset<std::string> ContactSyncFixture::cloudBook() {
    std::multiset<std::string> book;
    for (const auto& contact : service->book().contacts()) book.insert(ContactVCardFields(contact.vcard).canonical(true));
    return book;
}

std::vector<RecordedRequest> ContactSyncFixture::stepOneRequests() {
    std::vector<RecordedRequest> found;
    for (auto& request : server.recorder().requests()) {
        // Requests are picked by the command text in their body, the same "cmd=send_data" that
        // deviceBook writes into its frame.
        if (request.body.find("cmd=send_data") != std::string::npos) found.push_back(std::move(request));
    }
    return found;
}

}  // namespace velora::testsupport
