/*
 * Moves a book's entry between a strong reference and its bare id, matching by object while held
 * and by a valid id afterwards.
 */
#include "platform/stores/HeldRecord.h"

#include "platform/stores/AddressBookRecord.h"

namespace velora::platform::stores {

ABRecordID HeldRecord::id() const { return held_ ? held_->recordID() : id_; }

bool HeldRecord::refersTo(const AddressBookRecord& record) const {
    if (held_) return held_.get() == &record;
    return record.recordID() != AB::kInvalidRecordID && record.recordID() == id_;
}

void HeldRecord::hold(RecordRef record) {
    seen_ = record;
    held_ = std::move(record);
}

void HeldRecord::letGo() {
    if (!held_ || held_->recordID() == AB::kInvalidRecordID) return;
    id_ = held_->recordID();
    // Taken before the reset, so record() still finds a copy held elsewhere.
    seen_ = held_;
    held_.reset();
}

}  // namespace velora::platform::stores
