#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/contacts/book/BookContact.h"
#include "Classes/contacts/book/BookGroup.h"
#include "Classes/contacts/book/ContactSections.h"
#include "Classes/contacts/book/contactpeople.h"
#include "platform/foundation/Error.h"
#include "platform/stores/AddressBook.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Group record id to the record ids of its members (groups with members only).
using GroupMembersMap = std::map<ABRecordID, std::vector<ABRecordID>>;
// Group record id to its name (names without blanks or tabs at either end only).
using GroupNamesMap = std::map<ABRecordID, std::string>;

// Whether a person belongs to one group, as a group choice list shows it.
struct GroupChoice {
    std::string groupName;
    bool isSelected = false;
};

// The group and person operations of the contact sync on the device address
// book: the group maps of the vCard writer, the group names before a
// write-back, the group changes of the vCard reader, the removal of empty
// groups after a download, the sectioned lists and the shared all-contacts
// list. Operations work on the shared handle of AddrBook (except where a
// handle is given or made) inside the address-book bracket, so they may be
// called from any thread; the all-contacts list is changed inside its own
// bracket, taken before the address-book one. Names are compared as given;
// "trimmed" means blanks and tabs taken from both ends. Nothing is saved
// unless an operation says so. Keeps no state.
class BookContactsManager {
public:
    static constexpr const char* kRefreshAllContactsInGroup = "refreshAllContactsInGroup";

    static BookContactsManager& sharedBookContactsManager();

    // --- Groups the sync uses
    // Removes (and saves after each) every named group without members, then
    // saves once more: that save's result.
    bool deleteNullGroup();
    // Groups whose trimmed name is not empty, in the book's order.
    std::vector<BookGroupRef> groups();
    // Members of the group; for 0 the people of the whole book; 0 for an id
    // that names no group.
    long personCountInGroup(ABRecordID groupID);
    // On the handle given: fills `names` and answers the members map.
    static GroupMembersMap dicGroupsContainContactsWithAddressBook(AddressBook& book, GroupNamesMap& names);
    // The same from the groups given.
    static GroupMembersMap dicGroupsContainContacts(const std::vector<RecordRef>& groups, GroupNamesMap& names);
    // Names of the groups that hold the person and have a name, in group id order.
    static std::vector<std::string> getMatchGroupNames(ABRecordID personID, const GroupMembersMap& members,
                                                       const GroupNamesMap& names);
    // Every group name but none and "", untrimmed, in the book's order.
    std::vector<std::string> getAllGroupsName();
    // Adds a group of that name (in the local source when the book refuses
    // it) and saves. Never writes `error`.
    bool download_AddGroupwithName(const std::string& name, ErrorRef* error = nullptr);
    // Adds the person to the group of that id, without saving; always false.
    bool download_AddContactWithID(const RecordRef& person, ABRecordID groupID, ErrorRef* error = nullptr);
    // The id of the first group named the trimmed name; -1 when none.
    ABRecordID findGroupWitName(const std::string& name);
    // The names (trimmed name not empty) of the groups that hold the person.
    std::set<std::string> dicGroupNameWithRecordID(ABRecordID personID);
    bool contactsMatchingNameInGroupWithID(ABRecordID groupID, ABRecordID personID);
    // Takes the person out of each named group (each removal saves); the
    // last removal's result, false when no group was found.
    bool removeContactFromGroupArray(const std::vector<std::string>& names, ABRecordID personID);
    // Takes the people out of the group, then saves: the save's result.
    bool cancelGroupWithContacts(ABRecordID groupID, const std::vector<ABRecordID>& personIDs,
                                 ErrorRef* error = nullptr);

    // --- Groups and people no screen of this system uses yet
    bool addGroup(const BookGroup& group, ErrorRef* error = nullptr);
    bool addGroupwithName(const std::string& name, ErrorRef* error = nullptr);
    bool updateGroup(const BookGroup& group, const std::string& newName, ErrorRef* error = nullptr);
    bool download_AddContactWithRecord(const RecordRef& person, const RecordRef& group, ErrorRef* error = nullptr);
    bool deleteGroup(const BookGroup& group, ErrorRef* error = nullptr);
    bool cancelGroupWithContact(const BookGroup& group, const BookContact& contact, ErrorRef* error = nullptr);
    bool cancelGroupWithContactID(ABRecordID groupID, ABRecordID personID, ErrorRef* error = nullptr);
    bool addContactWithID(ABRecordID personID, ABRecordID groupID, ErrorRef* error = nullptr);
    bool addContactWithContacts(const std::vector<ABRecordID>& personIDs, ABRecordID groupID,
                                ErrorRef* error = nullptr);
    std::vector<BookContactRef> contacts();
    bool addContact(const BookContact& contact, ErrorRef* error = nullptr);
    bool contactsMatchingNameInGroup(const BookGroup& group, const BookContact& contact);
    // Whether the text begins with the search text, ignoring case.
    static bool searchResult(const std::string& text, const std::string& searchText);
    // Each removal saves; always true.
    bool deleteContacts(const std::vector<ABRecordID>& personIDs, ErrorRef* error = nullptr);
    std::map<ABRecordID, GroupChoice> groupsNameWithPerson(ABRecordID personID);
    void updatesGroup(const std::map<ABRecordID, GroupChoice>& choices, ABRecordID personID);
    bool deleteAllGroups();
    std::vector<std::string> groupNameWithRecordID(ABRecordID personID);
    // On a handle of its own: removes every person and saves; stops without
    // saving at the first removal that fails.
    static bool deleteAllContacts();
    static std::shared_ptr<contactpeople> convertToContactPeople(const BookContact& contact);
    static std::vector<std::shared_ptr<contactpeople>> convertToArrayContactPeopleForArray(
        const std::vector<BookContactRef>& contacts);
    static ContactsPeopleMap convertToContactPeopleForArray(const std::vector<BookContactRef>& contacts);

    // --- Sectioned lists
    // All people of a handle of its own, in the user's ordering, in sections.
    static SectionedContacts contactsTest();
    // The entries of the all-contacts list in no group, each in its section.
    SectionedContacts contactsWithNoGroup();
    SectionedContacts contactsWithNoGroupWithFilterNullNumber();
    // The name's position in the all-contacts list (ContactSections::search); 0 for none.
    long searchContact(const std::optional<std::string>& name);
    // Changes of the all-contacts list; `push` posts kRefreshAllContactsInGroup.
    void addNewPersonToAllContacts(const BookContactRef& contact, bool push);
    void replacePersonToAllContacts(const BookContactRef& contact, bool push);
    void deletePersonToAllContacts(const BookContact& contact);
    // The same on the caller's list, without bracket or notification.
    static void addNewPersonToAllContacts1(const BookContactRef& contact, bool push, SectionedContacts& sections);
    static void replacePersonToAllContacts1(const BookContactRef& contact, bool push, SectionedContacts& sections);
    static void deletePersonToAllContacts1(const BookContact& contact, SectionedContacts& sections);

private:
    BookContactsManager() = default;

    bool addGroupNamed(const std::string& name);
    SectionedContacts contactsWithNoGroup(bool withPhoneOnly);
};

}  // namespace velora::app
