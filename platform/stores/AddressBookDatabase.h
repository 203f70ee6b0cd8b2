#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/stores/SqliteDatabase.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The address book's SQLite file: people with their values, multi-value
// entries and pictures; groups with their members. Each address-book handle
// has its own connection; a save is one transaction. Belongs to the thread
// of its handle.
class AddressBookDatabase {
public:
    // Null, with the reason, when the file cannot be opened. A damaged file
    // (cut short, not a database) is set aside and a new, empty one made at
    // its place (SqliteDatabase::openOrSetAside); this call still answers
    // null, with AddressBookRecord::kStoreDamagedError naming both, so that
    // no reader takes the empty book for the one that was there.
    static std::unique_ptr<AddressBookDatabase> open(const std::string& path, ErrorRef* error = nullptr);

    // The ids of every stored person, in id order.
    bool loadPersonIDs(std::vector<ABRecordID>& ids);
    // The stored people with ids above `after`, at most `limit`, in id
    // order, with their values.
    bool loadPeople(std::vector<RecordRef>& people, ABRecordID after, std::optional<std::size_t> limit);
    // The stored people of those ids (in ascending order, a few hundred at
    // most), with their values.
    bool loadPeople(std::vector<RecordRef>& people, const std::vector<ABRecordID>& ids);
    // Every stored group, in id order, its members given by their ids only.
    bool loadGroups(std::vector<RecordRef>& groups);
    std::optional<std::size_t> countPeople();
    // Writes the changes and assigns ids to the added records, all or
    // nothing. A changed record that another handle has removed stays removed.
    bool save(const std::vector<RecordRef>& added, const std::vector<RecordRef>& changed,
              const std::vector<RecordRef>& removed, ErrorRef* error = nullptr);

private:
    explicit AddressBookDatabase(std::unique_ptr<SqliteDatabase> database) : database_(std::move(database)) {}

    std::unique_ptr<SqliteDatabase> database_;

    bool readPeople(SqliteStatement& persons, std::vector<RecordRef>& people);
    void loadValues(const std::vector<RecordRef>& people);
    bool writePerson(AddressBookRecord& person, bool added, double now, ABRecordID& id);
    bool writeValues(const AddressBookRecord& person, ABRecordID id);
    bool writeGroup(AddressBookRecord& group, bool added, ABRecordID& id);
    bool writeMembers(const AddressBookRecord& group, ABRecordID id);
};

}  // namespace velora::platform::stores
