/*
 * Writes persons and groups through the shared AddrBook's handle and reads records back as plain
 * text. The add methods save at once, so savedBook, which opens a handle of its own, can show what
 * was really stored. Failed steps are recorded with EXPECT, so the helpers carry on and still
 * return their record.
 */
#include "support/app/DeviceBookRecords.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/AddrBook.h"

namespace velora::testsupport {

using namespace velora::platform::stores;

RecordRef DeviceBookRecords::addPerson(std::initializer_list<std::pair<ABPropertyID, Value>> values) {
    RecordRef person = AddressBookRecord::createPerson();
    // The property number is printed on failure, to show which of the values was refused.
    for (const auto& [property, value] : values) EXPECT_TRUE(person->setValue(property, value)) << property;
    auto book = app::AddrBook::sharedAddrBook().addressBook();
    EXPECT_TRUE(book->addRecord(person));
    EXPECT_TRUE(book->save());
    return person;
}

RecordRef DeviceBookRecords::addGroup(const std::string& name, std::initializer_list<RecordRef> members) {
    RecordRef group = AddressBookRecord::createGroup();
    EXPECT_TRUE(group->setValue(AB::kGroupNameProperty, name));
    // Callers pass records returned by addPerson, which are already saved when the group takes
    // them in.
    for (const RecordRef& member : members) EXPECT_TRUE(group->addMember(member));
    auto book = app::AddrBook::sharedAddrBook().addressBook();
    EXPECT_TRUE(book->addRecord(group));
    EXPECT_TRUE(book->save());
    return group;
}

std::shared_ptr<AddressBook> DeviceBookRecords::savedBook() {
    auto book = AddressBook::create();
    EXPECT_TRUE(book);
    return book;
}

MultiValueRef DeviceBookRecords::multi(ABPropertyType type,
                                       std::initializer_list<std::pair<Value, std::string>> entries) {
    MultiValueRef values = MultiValue::createMutable(type);
    for (const auto& [value, label] : entries) EXPECT_TRUE(values->addValueAndLabel(value, label));
    return values;
}

std::vector<std::pair<std::string, std::string>> DeviceBookRecords::entriesOf(const AddressBookRecord& person,
                                                                              ABPropertyID property) {
    std::vector<std::pair<std::string, std::string>> entries;
    // A property that is missing or holds a single value fails this cast and gives an empty list.
    // An entry without a label reads "(none)".
    if (auto values = person.copyValue(property).objectAs<MultiValue>())
        for (const auto& entry : values->entries())
            entries.emplace_back(entry.label.value_or("(none)"), entry.value.description());
    return entries;
}

std::string DeviceBookRecords::textOf(const AddressBookRecord& person, ABPropertyID property) {
    return person.copyValue(property).description();
}

std::vector<std::string> DeviceBookRecords::groupsOf(AddressBook& book, ABRecordID personID) {
    std::vector<std::string> names;
    // Members are compared by record id, not by pointer, so the person may come from another
    // handle. A person in two groups gives two names, one in no group an empty list.
    for (const RecordRef& group : book.copyArrayOfAllGroups())
        for (const RecordRef& member : group->copyArrayOfAllMembers())
            if (member->recordID() == personID) names.push_back(group->copyCompositeName().value_or("(none)"));
    return names;
}

}  // namespace velora::testsupport
