/*
 * Reads and edits the groups and people of the device's address book, and keeps the sectioned
 * contact list held by GlobalDataManager up to date as contacts come and go. The usual path is
 * onSharedBook, which takes the address-book bracket, opens the shared book and hands it to a
 * lambda. Methods call one another inside that lambda, so the bracket must let the same thread in
 * again. The contact list has a bracket of its own, taken before the address-book bracket where
 * both are needed. Edits work on records in memory and last only once the book is saved; some
 * methods save per call, others once after a loop.
 */
#include "Classes/contacts/book/BookContactsManager.h"

#include <algorithm>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/book/PersonSortOrdering.h"
#include "Classes/contacts/book/ToolSet.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

namespace velora::app {

namespace {

using Bracket = ContactBracket::Scope;

ContactBracket& addressBookCondition() { return GlobalDataManager::addressbookCondition(); }

// Runs `work` on the shared book inside the address-book bracket; `none`
// when the book cannot be opened (access refused, store unreadable).
template <class Result, class Work>
Result onSharedBook(Result none, Work&& work) {
    // Taken before the book is fetched and held until `work` has returned, so a lookup and the
    // change based on it see the same state. `none` also fixes the return type, which is why
    // callers pass typed values such as 0L.
    Bracket bracket(addressBookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    return book ? work(*book) : none;
}

std::optional<std::string> nameOf(const RecordRef& group) { return group->copyCompositeName(); }

// A name that is neither none nor blank.
bool isNamed(const std::optional<std::string>& name) { return name && !Text::trimWhitespace(*name).empty(); }

// Compares with isEqual, so two wrappers made by separate fetches count as the same contact when
// their record ids match.
bool holds(const std::vector<BookContactRef>& contacts, const BookContact& contact) {
    return std::any_of(contacts.begin(), contacts.end(),
                       [&](const BookContactRef& entry) { return entry->isEqual(contact); });
}

// Goes by record id alone and creates no wrappers; each call copies the member ids of the group
// and scans them.
bool holdsPerson(const AddressBookRecord& group, ABRecordID personID) {
    auto members = group.copyArrayOfAllMemberIDs();
    return std::find(members.begin(), members.end(), personID) != members.end();
}

}  // namespace

BookContactsManager& BookContactsManager::sharedBookContactsManager() {
    // Allocated once and never deleted, so no destructor runs at process exit while other code may
    // still use the manager.
    static BookContactsManager* shared = new BookContactsManager;  // lives for the process
    return *shared;
}

// Removes the groups without members. groups() leaves out groups with a missing or blank name, so
// those stay even when empty. The result is that of the final save.
bool BookContactsManager::deleteNullGroup() {
    return onSharedBook(false, [&](AddressBook& book) {
        // groups() returns a vector of its own, so removing a group inside the loop does not
        // disturb the iteration.
        for (const BookGroupRef& group : groups()) {
            if (personCountInGroup(group->recordID()) == 0) group->removeSelfFromAddressBook();
        }
        return book.save();
    });
}

std::vector<BookGroupRef> BookContactsManager::groups() {
    return onSharedBook(std::vector<BookGroupRef>(), [](AddressBook& book) {
        std::vector<BookGroupRef> named;
        for (const RecordRef& group : book.copyArrayOfAllGroups())
            if (isNamed(nameOf(group))) named.push_back(BookGroup::groupWithRecord(group));
        return named;
    });
}

// The id 0 stands for the whole book and gives the number of all people; an id without a group
// gives 0, the same as an empty group.
long BookContactsManager::personCountInGroup(ABRecordID groupID) {
    return onSharedBook(0L, [&](AddressBook& book) {
        if (groupID == 0) return static_cast<long>(book.personCount());
        RecordRef group = book.groupWithRecordID(groupID);
        return group ? static_cast<long>(group->copyArrayOfAllMemberIDs().size()) : 0L;
    });
}

GroupMembersMap BookContactsManager::dicGroupsContainContactsWithAddressBook(AddressBook& book, GroupNamesMap& names) {
    return dicGroupsContainContacts(book.copyArrayOfAllGroups(), names);
}

// Takes a snapshot that getMatchGroupNames can query without going back to the book. `names` is
// added to, not cleared, so entries from an earlier call stay.
GroupMembersMap BookContactsManager::dicGroupsContainContacts(const std::vector<RecordRef>& groups,
                                                              GroupNamesMap& names) {
    GroupMembersMap members;
    for (const RecordRef& group : groups) {
        auto name = nameOf(group);
        // A name with blanks around it gets no entry: "Work" is recorded, " Work" is not, and
        // getMatchGroupNames then passes over that group even if its members are in the map.
        if (name && *name == Text::trimWhitespace(*name)) names[group->recordID()] = *name;
        std::vector<ABRecordID> ids = group->copyArrayOfAllMemberIDs();
        // A group without members has no key in the result, so a missing key means an empty group
        // as well as an unknown one.
        if (!ids.empty()) members[group->recordID()] = std::move(ids);
    }
    return members;
}

// Needs both maps from the same snapshot: a group counts only if it has a recorded name and its
// ids contain the person.
std::vector<std::string> BookContactsManager::getMatchGroupNames(ABRecordID personID, const GroupMembersMap& members,
                                                                 const GroupNamesMap& names) {
    std::vector<std::string> matched;
    for (const auto& [groupID, ids] : members) {
        auto name = names.find(groupID);
        if (name != names.end() && std::find(ids.begin(), ids.end(), personID) != ids.end()) {
            matched.push_back(name->second);
        }
    }
    return matched;
}

// Leaves out only missing and empty names. A name made of blanks is kept here, whereas groups()
// drops it.
std::vector<std::string> BookContactsManager::getAllGroupsName() {
    return onSharedBook(std::vector<std::string>(), [](AddressBook& book) {
        std::vector<std::string> names;
        for (const RecordRef& group : book.copyArrayOfAllGroups()) {
            auto name = nameOf(group);
            if (name && !name->empty()) names.push_back(*name);
        }
        return names;
    });
}

// Passes the name on as it stands; addGroupwithName trims it first.
bool BookContactsManager::download_AddGroupwithName(const std::string& name, ErrorRef*) { return addGroupNamed(name); }

// Tries the default source first and falls back to a local source when the book refuses the group.
// The result tells whether the record was added; the outcome of the save is not part of it.
bool BookContactsManager::addGroupNamed(const std::string& name) {
    return onSharedBook(false, [&](AddressBook& book) {
        RecordRef group = AddressBookRecord::createGroup();
        group->setValue(AB::kGroupNameProperty, name);
        if (book.addRecord(group)) {
            book.save();
            return true;
        }
        // The refused record is not used again: a group is tied to its source when it is created,
        // so the fallback needs a new one with the name set once more. The loop has no break, so
        // with several local sources the last one is used.
        RecordRef localSource;
        for (const RecordRef& source : book.copyArrayOfAllSources())
            if (source->copyValue(AB::kSourceTypeProperty).intValue() == AB::kSourceTypeLocal) localSource = source;
        if (!localSource) return false;
        group = AddressBookRecord::createGroupInSource(localSource);
        group->setValue(AB::kGroupNameProperty, name);
        bool added = book.addRecord(group);
        book.save();
        return added;
    });
}

bool BookContactsManager::download_AddContactWithID(const RecordRef& person, ABRecordID groupID, ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        RecordRef group = book.groupWithRecordID(groupID);
        // Adds the member in memory without saving; the change is written only when the book is
        // saved later.
        if (group && person) group->addMember(person, error);
        return false;
    });
}

// Trims the wanted name but not the stored ones: "Work " finds a group stored as "Work", while a
// group stored as "Work " is not found. With equal names the first group in the book's order wins;
// without a match the result is kInvalidRecordID.
ABRecordID BookContactsManager::findGroupWitName(const std::string& name) {
    const std::string wanted = Text::trimWhitespace(name);
    return onSharedBook(AB::kInvalidRecordID, [&](AddressBook& book) {
        for (const RecordRef& group : book.copyArrayOfAllGroups())
            if (nameOf(group) == wanted) return group->recordID();
        return AB::kInvalidRecordID;
    });
}

// Being a set, the result holds one entry for two groups of the same name; groupNameWithRecordID
// lists both.
std::set<std::string> BookContactsManager::dicGroupNameWithRecordID(ABRecordID personID) {
    return onSharedBook(std::set<std::string>(), [&](AddressBook& book) {
        std::set<std::string> names;
        for (const RecordRef& group : book.copyArrayOfAllGroups()) {
            auto name = nameOf(group);
            if (isNamed(name) && contactsMatchingNameInGroupWithID(group->recordID(), personID)) names.insert(*name);
        }
        return names;
    });
}

// Despite its name this compares ids, not names. Group and person must both still exist in the
// book, so an outdated id gives false even if the group's member list were to contain it.
bool BookContactsManager::contactsMatchingNameInGroupWithID(ABRecordID groupID, ABRecordID personID) {
    return onSharedBook(false, [&](AddressBook& book) {
        RecordRef group = book.groupWithRecordID(groupID);
        return group && book.personWithRecordID(personID) && holdsPerson(*group, personID);
    });
}

bool BookContactsManager::removeContactFromGroupArray(const std::vector<std::string>& names, ABRecordID personID) {
    // Held across the whole loop, so no other user of the bracket can change a group between
    // finding it by name and removing the person from it.
    Bracket bracket(addressBookCondition());
    bool removed = false;
    for (const std::string& name : names) {
        ABRecordID groupID = findGroupWitName(name);
        if (groupID != AB::kInvalidRecordID) removed = cancelGroupWithContacts(groupID, {personID});
    }
    return removed;
}

// Skips ids without a person and people who are not members, then saves once. True therefore means
// that the save worked, not that somebody was removed; an unknown group also ends in the save.
bool BookContactsManager::cancelGroupWithContacts(ABRecordID groupID, const std::vector<ABRecordID>& personIDs,
                                                  ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        if (BookGroupRef group = BookGroup::groupWithRecordID(groupID)) {
            for (ABRecordID personID : personIDs) {
                BookContactRef contact = BookContact::contactWithRecordID(personID);
                if (contact && holdsPerson(*group->record(), contact->recordID())) group->removeMember(*contact, error);
            }
        }
        return book.save(error);
    });
}

bool BookContactsManager::addGroup(const BookGroup& group, ErrorRef* error) {
    // The && order matters: the book is saved only after it has accepted the record.
    return onSharedBook(false, [&](AddressBook& book) { return book.addRecord(group.record(), error) && book.save(error); });
}

bool BookContactsManager::addGroupwithName(const std::string& name, ErrorRef*) {
    // Trimmed so that findGroupWitName, which searches for the trimmed form, can find the group
    // again.
    return addGroupNamed(Text::trimWhitespace(name));
}

bool BookContactsManager::updateGroup(const BookGroup& group, const std::string& newName, ErrorRef*) {
    return onSharedBook(false, [&](AddressBook& book) {
        // Looks the group up again by id, so the new name lands on a record of the very book that
        // is saved below. If the id is gone, nothing is renamed and the result is still that of
        // the save.
        if (RecordRef stored = book.groupWithRecordID(group.recordID())) {
            stored->setValue(AB::kGroupNameProperty, Text::trimWhitespace(newName));
        }
        return book.save();
    });
}

bool BookContactsManager::download_AddContactWithRecord(const RecordRef& person, const RecordRef& group,
                                                        ErrorRef* error) {
    Bracket bracket(addressBookCondition());
    if (person && group) group->addMember(person, error);
    return false;
}

bool BookContactsManager::deleteGroup(const BookGroup& group, ErrorRef*) {
    // A temporary wrapper around the same record does the removal, which leaves the const argument
    // itself unchanged.
    return BookGroup(group.record()).removeSelfFromAddressBook();
}

bool BookContactsManager::cancelGroupWithContact(const BookGroup& group, const BookContact& contact, ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        // A contact that is not in the group counts as already removed: true, without a save.
        if (!holds(group.members(), contact)) return true;
        return BookGroup(group.record()).removeMember(contact, error) && book.save(error);
    });
}

// Each step runs only if the one before it succeeded, so an unknown group or person, or a refused
// removal, gives false and nothing is saved.
bool BookContactsManager::cancelGroupWithContactID(ABRecordID groupID, ABRecordID personID, ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        RecordRef group = book.groupWithRecordID(groupID);
        RecordRef person = book.personWithRecordID(personID);
        return group && person && group->removeMember(person, error) && book.save(error);
    });
}

bool BookContactsManager::addContactWithID(ABRecordID personID, ABRecordID groupID, ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        // An existing member gives false without a save, so false does not always mean that the
        // person is missing from the group.
        if (contactsMatchingNameInGroupWithID(groupID, personID)) return false;
        RecordRef group = book.groupWithRecordID(groupID);
        RecordRef person = book.personWithRecordID(personID);
        return group && person && group->addMember(person, error) && book.save(error);
    });
}

// Ids without a person are skipped. The single save after the loop gives the result, so an unknown
// group alone does not make it false.
bool BookContactsManager::addContactWithContacts(const std::vector<ABRecordID>& personIDs, ABRecordID groupID,
                                                 ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) {
        if (RecordRef group = book.groupWithRecordID(groupID)) {
            for (ABRecordID personID : personIDs)
                if (RecordRef person = book.personWithRecordID(personID)) group->addMember(person, error);
        }
        return book.save(error);
    });
}

// The wrappers read their records live and the bracket is released on return, so a caller that
// goes on to use them must hold the bracket itself.
std::vector<BookContactRef> BookContactsManager::contacts() {
    return onSharedBook(std::vector<BookContactRef>(), [](AddressBook& book) {
        std::vector<BookContactRef> all;
        for (const RecordRef& person : book.copyArrayOfAllPeople()) all.push_back(BookContact::contactWithRecord(person));
        return all;
    });
}

bool BookContactsManager::addContact(const BookContact& contact, ErrorRef* error) {
    return onSharedBook(false, [&](AddressBook& book) { return book.addRecord(contact.record(), error) && book.save(error); });
}

bool BookContactsManager::contactsMatchingNameInGroup(const BookGroup& group, const BookContact& contact) {
    std::lock_guard lock(addressBookCondition());
    return holds(group.membersContainsSqlite(), contact);
}

// A prefix test that ignores case: "AN" matches "Anna", "nn" does not. An empty search text
// matches everything, and one longer than the text matches nothing, since compare then sees only
// the shorter text.
bool BookContactsManager::searchResult(const std::string& text, const std::string& searchText) {
    std::u16string folded = Text::toUtf16(Text::lowercase(text));
    std::u16string wanted = Text::toUtf16(Text::lowercase(searchText));
    return folded.compare(0, wanted.size(), wanted) == 0;
}

bool BookContactsManager::deleteContacts(const std::vector<ABRecordID>& personIDs, ErrorRef*) {
    Bracket bracket(addressBookCondition());
    // removeSelfFromAddressBook saves the book for each person, so no save follows the loop. Ids
    // without a person are skipped.
    for (ABRecordID personID : personIDs)
        if (BookContactRef contact = BookContact::contactWithRecordID(personID)) contact->removeSelfFromAddressBook();
    return true;
}

// Lists every named group, with the flag telling whether the person is in it. A caller can change
// the flags and give the map to updatesGroup.
std::map<ABRecordID, GroupChoice> BookContactsManager::groupsNameWithPerson(ABRecordID personID) {
    return onSharedBook(std::map<ABRecordID, GroupChoice>(), [&](AddressBook& book) {
        std::map<ABRecordID, GroupChoice> choices;
        for (const RecordRef& group : book.copyArrayOfAllGroups()) {
            auto name = nameOf(group);
            if (isNamed(name)) choices[group->recordID()] = {*name, holdsPerson(*group, personID)};
        }
        return choices;
    });
}

// Writes only the differences between the wanted and the actual membership. A selected group that
// already holds the person is left alone, as is a group missing from the map; the name in a choice
// is not read.
void BookContactsManager::updatesGroup(const std::map<ABRecordID, GroupChoice>& choices, ABRecordID personID) {
    Bracket bracket(addressBookCondition());
    for (const auto& [groupID, choice] : choices) {
        bool member = contactsMatchingNameInGroupWithID(groupID, personID);
        if (choice.isSelected && !member) addContactWithID(personID, groupID);
        if (!choice.isSelected && member) cancelGroupWithContacts(groupID, {personID});
    }
}

bool BookContactsManager::deleteAllGroups() {
    return onSharedBook(false, [](AddressBook& book) {
        for (const RecordRef& group : book.copyArrayOfAllGroups()) book.removeRecord(group);
        return book.save();
    });
}

std::vector<std::string> BookContactsManager::groupNameWithRecordID(ABRecordID personID) {
    return onSharedBook(std::vector<std::string>(), [&](AddressBook& book) {
        std::vector<std::string> names;
        for (const RecordRef& group : book.copyArrayOfAllGroups()) {
            auto name = nameOf(group);
            if (isNamed(name) && holdsPerson(*group, personID)) names.push_back(*name);
        }
        return names;
    });
}

// Works on a book of its own instead of the shared one. The first refused removal returns before
// the save, so the removals made up to then are not written: either all people go or none.
bool BookContactsManager::deleteAllContacts() {
    auto book = AddressBook::create();
    if (!book) return false;
    for (const RecordRef& person : book->copyArrayOfAllPeople())
        if (!book->removeRecord(person)) return false;
    return book->save();
}

std::shared_ptr<contactpeople> BookContactsManager::convertToContactPeople(const BookContact& contact) {
    auto entry = std::make_shared<contactpeople>();
    // Last, middle and first name are joined without a separator: "王" and "小明" give "王小明", "Lee"
    // and "Ann" give "LeeAnn". Missing parts are skipped, and a person without these names gets an
    // empty Name.
    for (const auto& part : {contact.lastname(), contact.middlename(), contact.firstname()})
        if (part) entry->Name += *part;
    entry->LocalID = contact.recordID();
    // phoneArray gives none for a person without numbers, so cellsArray then stays unset instead
    // of becoming an empty list.
    if (ArrayRef phones = contact.phoneArray()) {
        entry->cellsArray.emplace();
        for (const Value& phone : *phones) entry->cellsArray->push_back(ToolSet::filterPhoneNumber(phone.stringValue()));
    }
    return entry;
}

std::vector<std::shared_ptr<contactpeople>> BookContactsManager::convertToArrayContactPeopleForArray(
    const std::vector<BookContactRef>& contacts) {
    std::vector<std::shared_ptr<contactpeople>> entries;
    for (const BookContactRef& contact : contacts) entries.push_back(convertToContactPeople(*contact));
    return entries;
}

// Keyed by record id, so of several contacts with the same id only the last stays;
// convertToArrayContactPeopleForArray keeps them all.
ContactsPeopleMap BookContactsManager::convertToContactPeopleForArray(const std::vector<BookContactRef>& contacts) {
    ContactsPeopleMap entries;
    for (const BookContactRef& contact : contacts) {
        auto entry = convertToContactPeople(*contact);
        entries[entry->LocalID] = entry;
    }
    return entries;
}

SectionedContacts BookContactsManager::contactsTest() {
    auto book = AddressBook::create();
    if (!book) return ContactSections::makeEmpty();
    std::vector<RecordRef> people = book->copyArrayOfAllPeople();
    // Sorted before the people are handed to build, using the user's own sort order.
    sortPeopleByName(people, kUserPersonSortOrdering);
    return ContactSections::build(people, false);
}

SectionedContacts BookContactsManager::contactsWithNoGroup() { return contactsWithNoGroup(false); }

SectionedContacts BookContactsManager::contactsWithNoGroupWithFilterNullNumber() { return contactsWithNoGroup(true); }

// Gives the listed contacts that are in no group, each under the section index it has in the full
// list. Without a list or a book the sections are all empty.
SectionedContacts BookContactsManager::contactsWithNoGroup(bool withPhoneOnly) {
    // The list bracket comes first and the address-book bracket, inside onSharedBook, second. Code
    // that needs both must keep this order, or two threads could wait for each other forever. It
    // is held to the end because other methods change the same list in place.
    Bracket listBracket(GlobalDataManager::allContactsCondition());
    auto all = GlobalDataManager::AllContacts();
    return onSharedBook(ContactSections::makeEmpty(), [&](AddressBook& book) {
        SectionedContacts result = ContactSections::makeEmpty();
        if (!all) return result;
        // The members of each group are read once up front, as reading them again for every
        // contact would repeat the same lookups many times.
        std::vector<std::vector<BookContactRef>> groupMembers;
        for (const RecordRef& group : book.copyArrayOfAllGroups())
            groupMembers.push_back(BookGroup::groupWithRecord(group)->membersContainsSqlite());
        // Bounded by both sizes, so a list with more sections than makeEmpty provides cannot write
        // past the result.
        for (std::size_t index = 0; index < all->size() && index < result.size(); ++index) {
            for (const BookContactRef& contact : (*all)[index]) {
                if (withPhoneOnly) {
                    // The numbers are read from the record the shared book holds now, not from the
                    // listed wrapper; a person deleted in the meantime is skipped.
                    RecordRef person = book.personWithRecordID(contact->recordID());
                    if (!person || !BookContact(person).phoneArray()) continue;
                }
                bool grouped = std::any_of(groupMembers.begin(), groupMembers.end(),
                                           [&](const auto& members) { return holds(members, *contact); });
                if (!grouped) result[index].push_back(contact);
            }
        }
        return result;
    });
}

// Both a missing name and a missing list give 0; an empty but present name is passed on to the
// search.
long BookContactsManager::searchContact(const std::optional<std::string>& name) {
    if (!name) return 0;
    Bracket bracket(GlobalDataManager::allContactsCondition());
    auto all = GlobalDataManager::AllContacts();
    return all ? ContactSections::search(*all, *name) : 0;
}

void BookContactsManager::addNewPersonToAllContacts(const BookContactRef& contact, bool push) {
    Bracket bracket(GlobalDataManager::allContactsCondition());
    auto all = GlobalDataManager::AllContacts();
    // empty() here means that the list has no sections at all, not that it has no contacts. A new
    // list must be published through setAllContacts, while an existing one is changed in place and
    // is visible to its other holders at once.
    if (!all || all->empty()) {
        all = std::make_shared<SectionedContacts>(ContactSections::makeEmpty());
        GlobalDataManager::setAllContacts(all);
    }
    ContactSections::add(*all, contact);
    // Posted after the insertion, so observers that reload find the new contact, and while the
    // list bracket is still held.
    if (push) NotificationCenter::defaultCenter().post(kRefreshAllContactsInGroup);
}

void BookContactsManager::replacePersonToAllContacts(const BookContactRef& contact, bool push) {
    // Removal comes first: old and new entry share a record id and so are equal, and a removal
    // after the insertion could hit the new one. Inserting afresh also lets a renamed contact move
    // to another section.
    deletePersonToAllContacts(*contact);
    addNewPersonToAllContacts(contact, push);
}

void BookContactsManager::deletePersonToAllContacts(const BookContact& contact) {
    Bracket bracket(GlobalDataManager::allContactsCondition());
    if (auto all = GlobalDataManager::AllContacts()) ContactSections::remove(*all, contact);
}

// Works on sections the caller owns, so it takes no bracket and posts nothing; the flag is
// ignored.
void BookContactsManager::addNewPersonToAllContacts1(const BookContactRef& contact, bool, SectionedContacts& sections) {
    // resize only appends missing sections, so those already filled keep their contacts.
    if (sections.size() < ContactSections::kCount) sections.resize(ContactSections::kCount);
    ContactSections::add(sections, contact);
}

void BookContactsManager::replacePersonToAllContacts1(const BookContactRef& contact, bool push,
                                                      SectionedContacts& sections) {
    // Same order as in replacePersonToAllContacts, for the same reason.
    deletePersonToAllContacts1(*contact, sections);
    addNewPersonToAllContacts1(contact, push, sections);
}

void BookContactsManager::deletePersonToAllContacts1(const BookContact& contact, SectionedContacts& sections) {
    ContactSections::remove(sections, contact);
}

}  // namespace velora::app
