#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/contacts/book/BookContact.h"
#include "Classes/contacts/book/ContactSections.h"
#include "Classes/contacts/book/PersonSortOrdering.h"
#include "platform/foundation/Error.h"
#include "platform/stores/AddressBookRecord.h"
#include "Classes/Namespace.h"

namespace velora::app {

class BookGroup;
using BookGroupRef = std::shared_ptr<BookGroup>;

// A group record of the device address book: its name, its members as
// BookContact wrappers, membership changes (unsaved) and its removal from the
// shared book. Like BookContact, a wrapper belongs to the thread that uses
// the record's address book.
class BookGroup {
public:
    static BookGroupRef groupWithRecord(RecordRef record);
    // The group of that id in the shared address book; none when absent.
    static BookGroupRef groupWithRecordID(ABRecordID recordID);
    // A new group that belongs to no address book.
    static BookGroupRef group();

    explicit BookGroup(RecordRef record) : record_(std::move(record)) {}

    const RecordRef& record() const { return record_; }
    ABRecordID recordID() const { return record_->recordID(); }
    AB::RecordType recordType() const { return record_->recordType(); }
    bool isPerson() const { return recordType() == AB::kPersonType; }
    std::optional<std::string> name() const { return record_->copyCompositeName(); }
    // On failure the old name stays and the console gets "Error: ...".
    void setName(const std::string& name);
    std::optional<std::string> getRecordString(ABPropertyID property) const;

    // In the platform's member order.
    std::vector<BookContactRef> members() const;
    std::vector<BookContactRef> membersContainsSqlite() const { return members(); }
    std::vector<ABRecordID> membersContainsSqliteWithRecordID() const;
    bool addMember(const BookContact& contact, ErrorRef* error = nullptr);
    bool removeMember(const BookContact& contact, ErrorRef* error = nullptr);
    // Removes the group from the shared book and saves it; false when
    // either fails.
    bool removeSelfFromAddressBook(ErrorRef* error = nullptr);

    // The members in sections, each section sorted by display name; the
    // second leaves out members without a phone number.
    SectionedContacts membersWithSorting(PersonSortOrdering ordering) const;
    SectionedContacts membersWithSortingFilterNullNumber(PersonSortOrdering ordering) const;

private:
    RecordRef record_;

    SectionedContacts sectionedMembers(PersonSortOrdering ordering, bool withPhoneOnly) const;
};

}  // namespace velora::app
