#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/stores/AddressBook.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Persons and groups written to the device address book through the shared
// AddrBook's handle, and what the saves left there read back.
class DeviceBookRecords {
public:
    // A person with the values, added to the shared book and saved.
    static stores::RecordRef addPerson(std::initializer_list<std::pair<stores::ABPropertyID, Value>> values);
    // A group with the members, added to the shared book and saved.
    static stores::RecordRef addGroup(const std::string& name, std::initializer_list<stores::RecordRef> members = {});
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
};

}  // namespace velora::testsupport
