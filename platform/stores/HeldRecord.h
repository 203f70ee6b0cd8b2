#pragma once

#include <memory>

#include "platform/stores/AddressBookConstants.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class AddressBookRecord;
using RecordRef = std::shared_ptr<AddressBookRecord>;

// How an address book keeps one of its people: held while it may have
// something to save, else only by its id, so that a large book does not stay
// in memory; a record let go lives on for as long as someone else holds it,
// and is the one given back meanwhile.
class HeldRecord {
public:
    explicit HeldRecord(RecordRef record) : held_(std::move(record)) {}
    explicit HeldRecord(ABRecordID id) : id_(id) {}

    ABRecordID id() const;
    // None once only the id is left.
    RecordRef record() const { return held_ ? held_ : seen_.lock(); }
    const RecordRef& held() const { return held_; }
    bool refersTo(const AddressBookRecord& record) const;

    void hold(RecordRef record);
    void remember(const RecordRef& record) { seen_ = record; }
    // Keeps the id and lets the record go; a record without an id stays.
    void letGo();

private:
    ABRecordID id_ = AB::kInvalidRecordID;
    RecordRef held_;
    std::weak_ptr<AddressBookRecord> seen_;
};

}  // namespace velora::platform::stores
