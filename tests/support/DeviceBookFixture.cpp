#include "support/DeviceBookFixture.h"

#include "Classes/contacts/GlobalDataManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Paths.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

using namespace velora::platform::stores;

void DeviceBookFixture::SetUp() {
    Paths::setDataDirectory(folder.path().string());
    addrBook.allocNewAddressRef();
    addrBook.cancel(false);
    addrBook.setDelegate({});
    useSystemVersion("6.1");
}

void DeviceBookFixture::TearDown() {
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Authorized);
    addrBook.setDelegate({});
    addrBook.cancel(false);
    app::GlobalDataManager::setAllContacts(nullptr);
    app::GlobalDataManager::setContactsPeople(nullptr);
    Device::current().restoreDefaults();
    Paths::setDataDirectory("");
}

void DeviceBookFixture::useSystemVersion(const std::string& version) {
    Device::current().setSystemVersion(version);
    std::string payload;
    addrBook.loadAddressBookForNetwork(payload);
}

RecordRef DeviceBookFixture::addPerson(std::initializer_list<std::pair<ABPropertyID, Value>> values) {
    RecordRef person = AddressBookRecord::createPerson();
    for (const auto& [property, value] : values) EXPECT_TRUE(person->setValue(property, value)) << property;
    auto book = addrBook.addressBook();
    EXPECT_TRUE(book->addRecord(person));
    EXPECT_TRUE(book->save());
    return person;
}

RecordRef DeviceBookFixture::addGroup(const std::string& name, std::initializer_list<RecordRef> members) {
    RecordRef group = AddressBookRecord::createGroup();
    EXPECT_TRUE(group->setValue(AB::kGroupNameProperty, name));
    for (const RecordRef& member : members) EXPECT_TRUE(group->addMember(member));
    auto book = addrBook.addressBook();
    EXPECT_TRUE(book->addRecord(group));
    EXPECT_TRUE(book->save());
    return group;
}

std::shared_ptr<AddressBook> DeviceBookFixture::savedBook() {
    auto book = AddressBook::create();
    EXPECT_TRUE(book);
    return book;
}

MultiValueRef DeviceBookFixture::multi(ABPropertyType type,
                                       std::initializer_list<std::pair<Value, std::string>> entries) {
    MultiValueRef values = MultiValue::createMutable(type);
    for (const auto& [value, label] : entries) EXPECT_TRUE(values->addValueAndLabel(value, label));
    return values;
}

std::vector<std::pair<std::string, std::string>> DeviceBookFixture::entriesOf(const AddressBookRecord& person,
                                                                              ABPropertyID property) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (auto values = person.copyValue(property).objectAs<MultiValue>())
        for (const auto& entry : values->entries())
            entries.emplace_back(entry.label.value_or("(none)"), entry.value.description());
    return entries;
}

std::string DeviceBookFixture::textOf(const AddressBookRecord& person, ABPropertyID property) {
    return person.copyValue(property).description();
}

std::vector<std::string> DeviceBookFixture::groupsOf(AddressBook& book, ABRecordID personID) {
    std::vector<std::string> names;
    for (const RecordRef& group : book.copyArrayOfAllGroups())
        for (const RecordRef& member : group->copyArrayOfAllMembers())
            if (member->recordID() == personID) names.push_back(group->copyCompositeName().value_or("(none)"));
    return names;
}

Date DeviceBookFixture::day(const std::string& yyyyMMdd) { return *DateFormatter("yyyy-MM-dd").dateFromString(yyyyMMdd); }

}  // namespace velora::testsupport
