#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/contacts/AddrBook.h"
#include "platform/stores/AddressBook.h"
#include "support/TempDirectory.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

// The contact module on a device address book of its own in a fresh data
// folder: the shared AddrBook's handle is renewed onto it, the cancel flag
// cleared, the delegate dropped, and the system version is 6.1 unless a
// test asks for another.
class DeviceBookFixture : public ::testing::Test {
protected:
    TempDirectory folder;
    app::AddrBook& addrBook = app::AddrBook::sharedAddrBook();

    void SetUp() override;
    void TearDown() override;

    // Sets the system version and lets the shared AddrBook read it (as a
    // sync's reading does).
    void useSystemVersion(const std::string& version);
    // A person with the values, added to the shared book and saved.
    stores::RecordRef addPerson(std::initializer_list<std::pair<stores::ABPropertyID, Value>> values);
    // A group with the members, added to the shared book and saved.
    stores::RecordRef addGroup(const std::string& name, std::initializer_list<stores::RecordRef> members = {});
    // A new handle on the device book: what the saves left there.
    static std::shared_ptr<stores::AddressBook> savedBook();
    static stores::MultiValueRef multi(stores::ABPropertyType type, std::initializer_list<std::pair<Value, std::string>> entries);
    static stores::MultiValueRef phones(std::initializer_list<std::pair<Value, std::string>> entries) {
        return multi(stores::AB::kMultiStringPropertyType, entries);
    }
    // The person's entries of a multi-value property as (label, value text) pairs.
    static std::vector<std::pair<std::string, std::string>> entriesOf(const stores::AddressBookRecord& person,
                                                                      stores::ABPropertyID property);
    static std::string textOf(const stores::AddressBookRecord& person, stores::ABPropertyID property);
    // The names of the groups that hold the person, in group order.
    static std::vector<std::string> groupsOf(stores::AddressBook& book, stores::ABRecordID personID);
    static Date day(const std::string& yyyyMMdd);
};

}  // namespace velora::testsupport
