#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/stores/AddressBookConstants.h"
#include "platform/stores/HeldRecord.h"
#include "platform/stores/MultiValue.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class AddressBook;

// One record of the address book: a person, a group or a source. Its id is
// kInvalidRecordID until the address book it was added to saves it. Values
// are typed by property (AB::propertyType): texts, dates, numbers, or
// MultiValue objects, of which the record keeps and gives copies. A group
// keeps its members; a person its picture. Changes reach the store only with
// the save of the address book that holds the record. A record belongs to
// the thread that uses its address book.
class AddressBookRecord : public Object {
public:
    static constexpr const char* kErrorDomain = "ABAddressBookErrorDomain";
    static constexpr int kOperationNotPermittedByStoreError = 0;
    static constexpr int kOperationNotPermittedByUserError = 1;
    // Ours: the store was damaged; it was set aside and a new, empty one made.
    static constexpr int kStoreDamagedError = 2;
    static constexpr ABRecordID kLocalSourceID = 0;

    static RecordRef createPerson();
    // A group of the local source.
    static RecordRef createGroup();
    // Null for a record that is not a source.
    static RecordRef createGroupInSource(const RecordRef& source);

    explicit AddressBookRecord(AB::RecordType type) : type_(type) {}

    AB::RecordType recordType() const { return type_; }
    ABRecordID recordID() const { return id_; }
    // Nil when unset; a multi-value comes as a MultiValue object (a copy).
    Value copyValue(ABPropertyID property) const;
    // False, with an error, for a property the record type does not have or
    // a value of another type.
    bool setValue(ABPropertyID property, const Value& value, ErrorRef* error = nullptr);
    bool removeValue(ABPropertyID property, ErrorRef* error = nullptr);
    // A person's name parts in the platform's order (prefix, first, middle,
    // last, suffix), else the organization; a group's name; else nothing.
    std::optional<std::string> copyCompositeName() const;

    bool hasImageData() const { return image_.has_value(); }
    // Both formats give the stored picture until pictures can be scaled.
    std::optional<Bytes> copyImageData(AB::ImageFormat format = AB::kPersonImageFormatOriginalSize) const;
    bool setImageData(Bytes data, ErrorRef* error = nullptr);
    bool removeImageData(ErrorRef* error = nullptr);

    // Groups: members are people; adding one twice keeps one. A saved
    // member that its book has let go is read again from the book.
    bool addMember(const RecordRef& person, ErrorRef* error = nullptr);
    bool removeMember(const RecordRef& person, ErrorRef* error = nullptr);
    std::vector<RecordRef> copyArrayOfAllMembers() const;
    // The members' ids, none of them read again; kInvalidRecordID for a
    // member not saved yet.
    std::vector<ABRecordID> copyArrayOfAllMemberIDs() const;
    ABRecordID sourceID() const { return source_; }

    std::string description() const override;

private:
    friend class AddressBook;
    friend class AddressBookDatabase;

    AB::RecordType type_;
    ABRecordID id_ = AB::kInvalidRecordID;
    std::map<ABPropertyID, Value> values_;
    std::optional<Bytes> image_;
    std::vector<HeldRecord> members_;
    ABRecordID source_ = kLocalSourceID;
    bool changed_ = false;
    AddressBook* book_ = nullptr;

    bool refuse(ErrorRef* error) const;
    // Marks an unsaved change, which the book then holds until it is saved.
    void touch();
    std::vector<HeldRecord>::iterator findMember(const AddressBookRecord& person);
};

}  // namespace velora::platform::stores
