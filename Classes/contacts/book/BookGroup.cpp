/*
 * Wraps one group record of the address book: factories make wrappers around a found or a fresh
 * record, and the methods forward to it. Lookup by id and removal of the group use the shared
 * handle, so they open the address-book bracket; the other methods take no lock themselves.
 * Renaming and membership changes do not save here, whereas removing the group does.
 */
#include "Classes/contacts/book/BookGroup.h"

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Format.h"

namespace velora::app {

BookGroupRef BookGroup::groupWithRecord(RecordRef record) { return std::make_shared<BookGroup>(std::move(record)); }

BookGroupRef BookGroup::groupWithRecordID(ABRecordID recordID) {
    // Held until return, so the shared handle cannot be exchanged between fetching it and looking
    // up the group.
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    RecordRef group = book ? book->groupWithRecordID(recordID) : nullptr;
    return group ? groupWithRecord(std::move(group)) : nullptr;
}

BookGroupRef BookGroup::group() { return groupWithRecord(AddressBookRecord::createGroup()); }

void BookGroup::setName(const std::string& name) {
    ErrorRef error;
    if (!record_->setValue(AB::kGroupNameProperty, name, &error)) {
        ConsoleLog::write(format("Error: %@", error ? error->localizedDescription() : std::string()));
    }
}

std::optional<std::string> BookGroup::getRecordString(ABPropertyID property) const {
    // A value that is not a string gives nullopt; nothing is converted.
    Value value = record_->copyValue(property);
    return value.isString() ? std::optional<std::string>(value.string()) : std::nullopt;
}

std::vector<BookContactRef> BookGroup::members() const {
    std::vector<BookContactRef> contacts;
    for (const RecordRef& person : record_->copyArrayOfAllMembers()) contacts.push_back(BookContact::contactWithRecord(person));
    return contacts;
}

std::vector<ABRecordID> BookGroup::membersContainsSqliteWithRecordID() const {
    return record_->copyArrayOfAllMemberIDs();
}

bool BookGroup::addMember(const BookContact& contact, ErrorRef* error) { return record_->addMember(contact.record(), error); }

bool BookGroup::removeMember(const BookContact& contact, ErrorRef* error) {
    return record_->removeMember(contact.record(), error);
}

bool BookGroup::removeSelfFromAddressBook(ErrorRef* error) {
    ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
    auto book = AddrBook::sharedAddrBook().addressBook();
    // The chain stops at the first failure: a refused removal is not followed by a save, and
    // without a handle `error` is left untouched.
    return book && book->removeRecord(record_, error) && book->save(error);
}

SectionedContacts BookGroup::membersWithSorting(PersonSortOrdering ordering) const {
    return sectionedMembers(ordering, false);
}

SectionedContacts BookGroup::membersWithSortingFilterNullNumber(PersonSortOrdering ordering) const {
    return sectionedMembers(ordering, true);
}

SectionedContacts BookGroup::sectionedMembers(PersonSortOrdering ordering, bool withPhoneOnly) const {
    std::vector<RecordRef> people = record_->copyArrayOfAllMembers();
    // build() sorts each section again by display name with a stable sort, so this ordering only
    // decides between members whose names compare equal.
    sortPeopleByName(people, ordering);
    return ContactSections::build(people, withPhoneOnly);
}

}  // namespace velora::app
