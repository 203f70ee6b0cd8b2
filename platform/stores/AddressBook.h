#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/stores/AddressBookDatabase.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/stores/HeldRecord.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A handle on the device address book, as the platform's: it reads the book
// at its first use; additions, changes and removals stay in the handle until
// save(), which writes them in one transaction and gives new records their
// ids; revert() drops them and reads the book anew. A saved person without
// unsaved changes is kept by its id only: the record stays the one given
// while anyone holds it, and once no one does it is read again from the
// store when asked for (so it then shows what the store holds, and a person
// another handle removed meanwhile is gone); a large book therefore does not
// stay in memory. Several handles may be open at once, each on its own
// thread (a handle and its records belong to one thread at a time); a handle
// does not see another one's added people until it reverts, but hears of
// other handles' saves through its external-change callbacks, which run on
// the main run loop. Changes made by other processes are not reported.
class AddressBook {
public:
    enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    using ChangeCallback = std::function<void()>;

    // Process-wide; Authorized until set otherwise.
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);

    // The device's book (DeviceStorePaths). Null, with an error, when access
    // is not authorized or the store cannot be opened. A store that is
    // damaged (cut short, not a database) is set aside as "<path>.damaged"
    // and a new, empty one made at its place, which the next call opens;
    // this call still answers null, with kStoreDamagedError naming both.
    static std::shared_ptr<AddressBook> create(ErrorRef* error = nullptr);
    static std::shared_ptr<AddressBook> create(const std::string& path, ErrorRef* error = nullptr);
    ~AddressBook();
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    std::size_t personCount();
    std::vector<RecordRef> copyArrayOfAllPeople();
    RecordRef personWithRecordID(ABRecordID id);
    std::size_t groupCount();
    std::vector<RecordRef> copyArrayOfAllGroups();
    RecordRef groupWithRecordID(ABRecordID id);
    // Reading a large book without loading it into the handle, for a
    // reader that holds one batch of people at a time: the number of stored
    // people; the stored people with ids above `after` (from the first with
    // kInvalidRecordID), at most `limit`, in id order, with their values; the
    // stored groups, whose members carry their ids and nothing else. Each
    // call reads the store afresh into new records that the handle does not
    // keep, so none of them sees the handle's unsaved changes.
    std::size_t storedPersonCount();
    std::vector<RecordRef> copyStoredPeople(ABRecordID after, std::size_t limit);
    std::vector<RecordRef> copyStoredGroups();
    // The one local source.
    std::vector<RecordRef> copyArrayOfAllSources();
    RecordRef copyDefaultSource();

    // False, with an error, for a record of another handle, a source, or one
    // already here (adding) or not here (removing). Removing a person also
    // takes it out of this handle's groups.
    bool addRecord(const RecordRef& record, ErrorRef* error = nullptr);
    bool removeRecord(const RecordRef& record, ErrorRef* error = nullptr);

    bool hasUnsavedChanges();
    bool save(ErrorRef* error = nullptr);
    void revert();

    int registerExternalChangeCallback(ChangeCallback callback);
    void unregisterExternalChangeCallback(int token);

private:
    friend class AddressBookRecord;
    struct Shared;

    explicit AddressBook(std::unique_ptr<AddressBookDatabase> database);

    std::unique_ptr<AddressBookDatabase> database_;
    bool loaded_ = false;
    std::vector<HeldRecord> people_;
    std::vector<RecordRef> groups_;
    std::vector<RecordRef> added_;
    std::vector<RecordRef> removed_;
    std::shared_ptr<Shared> shared_;

    void load();
    RecordRef recall(HeldRecord& person, RecordRef stored);
    // A person of this book that gets an unsaved change.
    void holdChanged(const AddressBookRecord& person);
    void removePerson(const RecordRef& person);
    // A group's members in its order, those let go read again; none in the
    // places of people the store no longer has.
    std::vector<RecordRef> membersOf(const AddressBookRecord& group);
    std::map<ABRecordID, RecordRef> recallPeople(const std::vector<ABRecordID>& ids);
    void holdMembers(AddressBookRecord& group);
    void letGoSaved();
    // Before the handle lets its records go: a group that someone still
    // holds keeps its members, since it can no longer read them again.
    void detachAll();
    void announceSave();
};

}  // namespace velora::platform::stores
