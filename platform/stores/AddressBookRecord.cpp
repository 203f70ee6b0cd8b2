/*
 * Holds one person, group or source in memory and checks each change against the record's type and
 * the property's type. Accepted changes go through touch(), which marks the record and, for a
 * person in a book, has the book hold it until the save; refused ones go through refuse() and
 * leave the record as it was. Multi-values are copied on the way in and out, so the stored ones
 * change only through the record.
 */
#include "platform/stores/AddressBookRecord.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/stores/AddressBook.h"

namespace velora::platform::stores {

namespace {

bool fitsType(ABPropertyType type, const Value& value) {
    switch (type) {
        case AB::kStringPropertyType:
            return value.isString();
        case AB::kDateTimePropertyType:
            return value.type() == Value::Type::Date;
        case AB::kIntegerPropertyType:
        case AB::kRealPropertyType:
            return value.isNumber();
        default: {
            // The MultiValue must have been made for exactly this type: one of strings is not
            // accepted for a property of dictionaries.
            auto multi = value.objectAs<MultiValue>();
            return AB::isMultiValueType(type) && multi && multi->propertyType() == type;
        }
    }
}

}  // namespace

RecordRef AddressBookRecord::createPerson() { return std::make_shared<AddressBookRecord>(AB::kPersonType); }

RecordRef AddressBookRecord::createGroup() { return std::make_shared<AddressBookRecord>(AB::kGroupType); }

RecordRef AddressBookRecord::createGroupInSource(const RecordRef& source) {
    if (!source || source->recordType() != AB::kSourceType) return nullptr;
    RecordRef group = createGroup();
    // Only the source's id is taken, so the group does not keep the source record alive.
    group->source_ = source->recordID();
    return group;
}

// Tells the book only at the first change since the record was last unchanged; further changes
// find the flag already set. The flag is raised before the call, so the book sees the record as
// changed. A group, or a person not in a book, just gets the flag.
void AddressBookRecord::touch() {
    const bool wasChanged = changed_;
    changed_ = true;
    if (!wasChanged && book_ && type_ == AB::kPersonType) book_->holdChanged(*this);
}

// Returns false in every case, so that a caller can report the error and leave in one statement.
bool AddressBookRecord::refuse(ErrorRef* error) const {
    if (error) *error = Error::make(kErrorDomain, kOperationNotPermittedByStoreError, "The operation is not permitted.");
    return false;
}

Value AddressBookRecord::copyValue(ABPropertyID property) const {
    auto found = values_.find(property);
    if (found == values_.end()) return Value();
    // Handing out the stored object would let a caller edit it without touch() being called, and
    // the edit would miss the save.
    if (auto multi = found->second.objectAs<MultiValue>()) return Value(ObjectRef(multi->copy()));
    return found->second;
}

bool AddressBookRecord::setValue(ABPropertyID property, const Value& value, ErrorRef* error) {
    ABPropertyType type = AB::propertyType(type_, property);
    if (type == AB::kInvalidPropertyType || !fitsType(type, value)) return refuse(error);
    auto multi = value.objectAs<MultiValue>();
    // Copied for the same reason: the caller may go on editing the object it passed in.
    values_[property] = multi ? Value(ObjectRef(multi->copy())) : value;
    touch();
    return true;
}

bool AddressBookRecord::removeValue(ABPropertyID property, ErrorRef* error) {
    if (AB::propertyType(type_, property) == AB::kInvalidPropertyType) return refuse(error);
    // Removing a property that is not set succeeds but does not count as a change.
    if (values_.erase(property)) touch();
    return true;
}

std::optional<std::string> AddressBookRecord::copyCompositeName() const {
    if (type_ == AB::kGroupType) {
        Value name = copyValue(AB::kGroupNameProperty);
        return name.isString() ? std::optional(name.string()) : std::nullopt;
    }
    std::string name;
    for (ABPropertyID part : {AB::kPersonPrefixProperty, AB::kPersonFirstNameProperty, AB::kPersonMiddleNameProperty,
                              AB::kPersonLastNameProperty, AB::kPersonSuffixProperty}) {
        Value value = copyValue(part);
        // Missing and empty parts are skipped together with their space: first name "Ann", an
        // empty middle name and last name "Lee" give "Ann Lee".
        if (!value.isString() || value.string().empty()) continue;
        if (!name.empty()) name += " ";
        name += value.string();
    }
    if (!name.empty()) return name;
    Value organization = copyValue(AB::kPersonOrganizationProperty);
    if (organization.isString() && !organization.string().empty()) return organization.string();
    return std::nullopt;
}

std::optional<Bytes> AddressBookRecord::copyImageData(AB::ImageFormat) const { return image_; }

bool AddressBookRecord::setImageData(Bytes data, ErrorRef* error) {
    if (type_ != AB::kPersonType) return refuse(error);
    image_ = std::move(data);
    touch();
    return true;
}

bool AddressBookRecord::removeImageData(ErrorRef* error) {
    if (type_ != AB::kPersonType) return refuse(error);
    // Only a picture that was really there makes this a change.
    if (image_) touch();
    image_.reset();
    return true;
}

std::vector<HeldRecord>::iterator AddressBookRecord::findMember(const AddressBookRecord& person) {
    return std::find_if(members_.begin(), members_.end(),
                        [&](const HeldRecord& member) { return member.refersTo(person); });
}

bool AddressBookRecord::addMember(const RecordRef& person, ErrorRef* error) {
    if (type_ != AB::kGroupType || !person || person->recordType() != AB::kPersonType) return refuse(error);
    // A person who is already a member is accepted without a second entry and without marking the
    // group as changed.
    if (findMember(*person) == members_.end()) {
        members_.emplace_back(person);
        touch();
    }
    return true;
}

bool AddressBookRecord::removeMember(const RecordRef& person, ErrorRef* error) {
    // A null person is treated like one who is not a member, and both are refused, whereas adding
    // an existing member succeeds.
    auto found = person ? findMember(*person) : members_.end();
    if (type_ != AB::kGroupType || found == members_.end()) return refuse(error);
    members_.erase(found);
    touch();
    return true;
}

std::vector<RecordRef> AddressBookRecord::copyArrayOfAllMembers() const {
    std::vector<RecordRef> members;
    // The book can read a saved member again; without a book there are only the records still held
    // in memory.
    if (book_) {
        members = book_->membersOf(*this);
    } else {
        for (const HeldRecord& member : members_) members.push_back(member.record());
    }
    // Members for whom no record could be had are dropped, so this list can be shorter than the
    // one from copyArrayOfAllMemberIDs.
    std::erase(members, nullptr);
    return members;
}

std::vector<ABRecordID> AddressBookRecord::copyArrayOfAllMemberIDs() const {
    std::vector<ABRecordID> ids;
    ids.reserve(members_.size());
    for (const HeldRecord& member : members_) ids.push_back(member.id());
    return ids;
}

std::string AddressBookRecord::description() const {
    // Indexed by type_, so the order must follow the numbers of AB::RecordType.
    static const char* kTypes[] = {"ABPerson", "ABGroup", "ABSource"};
    return format("<%s %d %s>", kTypes[type_], id_, copyCompositeName().value_or("(null)"));
}

}  // namespace velora::platform::stores
