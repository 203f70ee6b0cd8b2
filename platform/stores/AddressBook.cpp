/*
 * Keeps one handle's view of a stored address book and writes its changes back. The first use
 * reads the ids of people and the whole groups into slots and records; a person's values are read
 * when asked for and may be let go again after a save. Records point back to their handle through
 * book_, so each path that takes a record out of the handle must clear that pointer. Added and
 * removed records wait in lists until save() passes them to the database, then other open handles
 * are told through a process-wide registry. That registry and the callbacks are shared between
 * threads; the rest is not locked.
 */
#include "platform/stores/AddressBook.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/RunLoop.h"
#include "platform/stores/DeviceStorePaths.h"

namespace velora::platform::stores {

namespace {

// How many ids recallPeople() passes to the database at once: 1200 ids are read as 500, 500 and
// 200.
constexpr std::size_t kRecallBatch = 500;

// Atomic because handles may be created on several threads while another sets the status.
std::atomic<AddressBook::AuthorizationStatus> gAuthorization{AddressBook::AuthorizationStatus::Authorized};

// Returns false in each case, so that a caller can report and fail in one return statement. A null
// error means that the caller does not want the reason.
bool refuse(ErrorRef* error, int code, const char* reason) {
    if (error) *error = Error::make(AddressBookRecord::kErrorDomain, code, reason);
    return false;
}

RecordRef findByID(const std::vector<RecordRef>& records, ABRecordID id) {
    auto found = std::find_if(records.begin(), records.end(), [&](const RecordRef& r) { return r->recordID() == id; });
    return found == records.end() ? nullptr : *found;
}

}  // namespace

// What other handles reach of this one: its external-change callbacks, which
// the main run loop calls while the other handles' threads save.
struct AddressBook::Shared {
    // Guards callbacks and nextToken of this one handle; the registry has a mutex of its own, and
    // no code here holds both at once.
    std::mutex mutex;
    std::map<int, ChangeCallback> callbacks;
    // Counts up and is not reset, so a token already given back does not come to name a later
    // callback.
    int nextToken = 1;

    static std::mutex& registryMutex() {
        static std::mutex mutex;
        return mutex;
    }
    // To be used only under registryMutex(). The entries are weak so that the registry does not
    // keep a closed handle's callbacks alive.
    static std::vector<std::weak_ptr<Shared>>& registry() {
        static std::vector<std::weak_ptr<Shared>> handles;
        return handles;
    }
};

AddressBook::AuthorizationStatus AddressBook::authorizationStatus() { return gAuthorization; }

void AddressBook::setAuthorizationStatus(AuthorizationStatus status) { gAuthorization = status; }

std::shared_ptr<AddressBook> AddressBook::create(ErrorRef* error) {
    return create(DeviceStorePaths::addressBookPath(), error);
}

std::shared_ptr<AddressBook> AddressBook::create(const std::string& path, ErrorRef* error) {
    if (authorizationStatus() != AuthorizationStatus::Authorized) {
        refuse(error, AddressBookRecord::kOperationNotPermittedByUserError, "Access to the address book is refused.");
        return nullptr;
    }
    auto database = AddressBookDatabase::open(path, error);
    if (!database) return nullptr;
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<AddressBook>(new AddressBook(std::move(database)));
}

AddressBook::AddressBook(std::unique_ptr<AddressBookDatabase> database)
    : database_(std::move(database)), shared_(std::make_shared<Shared>()) {
    std::lock_guard lock(Shared::registryMutex());
    auto& registry = Shared::registry();
    std::erase_if(registry, [](const std::weak_ptr<Shared>& handle) { return handle.expired(); });
    registry.push_back(shared_);
}

AddressBook::~AddressBook() {
    // Done while database_ is still open, since keeping the members of a group may read people
    // from it.
    detachAll();
    std::lock_guard lock(Shared::registryMutex());
    std::erase_if(Shared::registry(), [&](const std::weak_ptr<Shared>& handle) {
        auto shared = handle.lock();
        return !shared || shared == shared_;
    });
}

void AddressBook::load() {
    if (loaded_) return;
    // Set before reading, so a book that could not be read stays empty for this handle until
    // revert() clears the flag, rather than being tried again at each call.
    loaded_ = true;
    // Read into locals first: if the groups fail after the people were read, neither list reaches
    // the handle.
    std::vector<ABRecordID> people;
    std::vector<RecordRef> groups;
    // An unreadable book reads as empty, as the platform's does.
    if (!database_->loadPersonIDs(people) || !database_->loadGroups(groups)) return;
    people_.reserve(people.size());
    for (ABRecordID id : people) people_.emplace_back(id);
    for (const RecordRef& group : groups) group->book_ = this;
    groups_ = std::move(groups);
}

// Ties a freshly read person to this handle and to its slot, so that later requests find the same
// record while someone holds it. A null record, for a person no longer stored, passes through as
// null.
RecordRef AddressBook::recall(HeldRecord& person, RecordRef stored) {
    if (!stored) return nullptr;
    stored->book_ = this;
    person.remember(stored);
    return stored;
}

// Counts slots without reading the people, so a person removed by another handle still counts
// until a read finds it gone.
std::size_t AddressBook::personCount() {
    load();
    return people_.size();
}

std::vector<RecordRef> AddressBook::copyArrayOfAllPeople() {
    load();
    std::map<ABRecordID, RecordRef> stored;
    // One read of the whole table replaces a read for each missing person; when all records are
    // still in memory the store is not touched.
    if (std::any_of(people_.begin(), people_.end(), [](const HeldRecord& person) { return !person.record(); })) {
        std::vector<RecordRef> read;
        database_->loadPeople(read, AB::kInvalidRecordID, std::nullopt);
        for (RecordRef& person : read) stored.emplace(person->id_, std::move(person));
    }
    std::vector<RecordRef> people;
    std::vector<HeldRecord> kept;
    people.reserve(people_.size());
    kept.reserve(people_.size());
    // A record still in memory wins over the copy just read, so callers keep seeing one object for
    // one person. With slots 1, 2 and 3, where 2 is in memory and another handle has removed 3,
    // the result is 1 as read and 2 as held, and slot 3 is dropped.
    for (HeldRecord& slot : people_) {
        RecordRef person = slot.record();
        if (!person) person = recall(slot, stored[slot.id()]);
        if (!person) continue;  // removed by another handle meanwhile
        people.push_back(std::move(person));
        kept.push_back(std::move(slot));
    }
    people_ = std::move(kept);
    return people;
}

RecordRef AddressBook::personWithRecordID(ABRecordID id) {
    load();
    if (id == AB::kInvalidRecordID) return nullptr;
    auto slot = std::find_if(people_.begin(), people_.end(), [&](const HeldRecord& person) { return person.id() == id; });
    if (slot == people_.end()) return nullptr;
    if (RecordRef person = slot->record()) return person;
    std::vector<RecordRef> read;
    // Asks for the first person above id - 1. For 7 that is 7 itself if it is stored, but perhaps
    // 9 if it is not, hence the comparison of ids below. A failed read keeps the slot, so a later
    // call can try again.
    if (!database_->loadPeople(read, id - 1, 1)) return nullptr;
    if (read.empty() || read.front()->id_ != id) {
        people_.erase(slot);  // removed by another handle meanwhile
        return nullptr;
    }
    return recall(*slot, read.front());
}

std::size_t AddressBook::groupCount() { return copyArrayOfAllGroups().size(); }

std::vector<RecordRef> AddressBook::copyArrayOfAllGroups() {
    load();
    return groups_;
}

RecordRef AddressBook::groupWithRecordID(ABRecordID id) {
    load();
    return id == AB::kInvalidRecordID ? nullptr : findByID(groups_, id);
}

std::size_t AddressBook::storedPersonCount() { return database_->countPeople().value_or(0); }

std::vector<RecordRef> AddressBook::copyStoredPeople(ABRecordID after, std::size_t limit) {
    std::vector<RecordRef> people;
    // A read that fails part of the way gives no people rather than some of them.
    if (!database_->loadPeople(people, after, limit)) people.clear();
    return people;
}

std::vector<RecordRef> AddressBook::copyStoredGroups() {
    std::vector<RecordRef> groups;
    if (!database_->loadGroups(groups)) return {};
    for (const RecordRef& group : groups) {
        // Each member gets a new person with just the id. The slot has to hold it, as nothing else
        // does.
        for (HeldRecord& member : group->members_) {
            RecordRef person = AddressBookRecord::createPerson();
            person->id_ = member.id();
            member.hold(std::move(person));
        }
    }
    return groups;
}

std::vector<RecordRef> AddressBook::copyArrayOfAllSources() { return {copyDefaultSource()}; }

RecordRef AddressBook::copyDefaultSource() {
    auto source = std::make_shared<AddressBookRecord>(AB::kSourceType);
    source->id_ = AddressBookRecord::kLocalSourceID;
    source->values_[AB::kSourceTypeProperty] = Value(AB::kSourceTypeLocal);
    return source;
}

bool AddressBook::addRecord(const RecordRef& record, ErrorRef* error) {
    // Must come before the additions: load() assigns groups_ as a whole, so a group put there
    // earlier would be lost.
    load();
    if (!record || record->recordType() == AB::kSourceType || record->book_)
        return refuse(error, AddressBookRecord::kOperationNotPermittedByStoreError, "The record cannot be added.");
    record->book_ = this;
    if (record->recordType() == AB::kPersonType) {
        people_.emplace_back(record);
    } else {
        groups_.push_back(record);
    }
    added_.push_back(record);
    return true;
}

bool AddressBook::removeRecord(const RecordRef& record, ErrorRef* error) {
    load();
    if (!record || record->book_ != this)
        return refuse(error, AddressBookRecord::kOperationNotPermittedByStoreError, "The record is not in the book.");
    if (record->recordType() == AB::kPersonType) {
        removePerson(record);
    } else {
        // The caller may keep the group after it has left the book, so its members are fetched
        // while this handle can still read them.
        holdMembers(*record);
        std::erase(groups_, record);
    }
    // A record added since the last save is unknown to the store, so taking it off that list is
    // enough; one already stored is noted for deletion by save().
    auto added = std::find(added_.begin(), added_.end(), record);
    if (added != added_.end()) {
        added_.erase(added);
    } else {
        removed_.push_back(record);
    }
    record->book_ = nullptr;
    return true;
}

void AddressBook::removePerson(const RecordRef& person) {
    // Groups are marked as changed only if they lost a member, so save() does not rewrite the
    // others.
    auto refersToPerson = [&](const HeldRecord& slot) { return slot.refersTo(*person); };
    std::erase_if(people_, refersToPerson);
    for (const RecordRef& group : groups_)
        if (std::erase_if(group->members_, refersToPerson) > 0) group->changed_ = true;
}

// Turns the slot's hold on the person into a lasting one. Without it the record, and the change
// with it, would vanish once the caller let go, and save() would miss it because it looks only at
// held records.
void AddressBook::holdChanged(const AddressBookRecord& person) {
    for (HeldRecord& slot : people_) {
        if (slot.held() || !slot.refersTo(person)) continue;
        if (RecordRef record = slot.record()) slot.hold(std::move(record));
        return;
    }
}

void AddressBook::holdMembers(AddressBookRecord& group) {
    std::vector<RecordRef> members = membersOf(group);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i]) group.members_[i].hold(std::move(members[i]));
}

// First takes what is in memory, leaving null in the other places, then fetches those together.
// For members 4, 9 and 5 with 4 in memory and 9 gone from the store, the result is 4, null, 5, so
// positions still match the group's own.
std::vector<RecordRef> AddressBook::membersOf(const AddressBookRecord& group) {
    std::vector<RecordRef> members;
    std::vector<ABRecordID> missing;
    members.reserve(group.members_.size());
    for (const HeldRecord& member : group.members_) {
        members.push_back(member.record());
        if (!members.back()) missing.push_back(member.id());
    }
    if (missing.empty()) return members;
    const std::map<ABRecordID, RecordRef> recalled = recallPeople(missing);
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto found = members[i] ? recalled.end() : recalled.find(group.members_[i].id());
        if (found != recalled.end()) members[i] = found->second;
    }
    return members;
}

std::map<ABRecordID, RecordRef> AddressBook::recallPeople(const std::vector<ABRecordID>& ids) {
    load();
    // The pointers into people_ stay good because nothing below adds or removes slots.
    std::map<ABRecordID, HeldRecord*> slots;
    for (HeldRecord& slot : people_) slots.emplace(slot.id(), &slot);
    std::map<ABRecordID, RecordRef> recalled;
    std::vector<ABRecordID> toRead;
    for (ABRecordID id : ids) {
        auto slot = slots.find(id);
        // Skips ids that this handle has no slot for, and repeats of a person already found.
        if (slot == slots.end() || recalled.count(id)) continue;
        if (RecordRef person = slot->second->record()) {
            recalled.emplace(id, std::move(person));
        } else {
            toRead.push_back(id);
        }
    }
    // An id listed twice is not yet in recalled when it is met again, so repeats are taken out
    // here: 9, 4, 9 becomes 4, 9.
    std::sort(toRead.begin(), toRead.end());
    toRead.erase(std::unique(toRead.begin(), toRead.end()), toRead.end());
    for (std::size_t from = 0; from < toRead.size(); from += kRecallBatch) {
        const auto end = toRead.begin() + static_cast<std::ptrdiff_t>(std::min(toRead.size(), from + kRecallBatch));
        std::vector<RecordRef> read;
        if (!database_->loadPeople(read, std::vector<ABRecordID>(toRead.begin() + static_cast<std::ptrdiff_t>(from), end)))
            break;
        for (RecordRef& person : read) {
            // Copied first, because person is moved from in the next statement and the order in
            // which arguments are evaluated is not fixed.
            const ABRecordID id = person->id_;
            recalled.emplace(id, recall(*slots[id], std::move(person)));
        }
    }
    return recalled;
}

// Looks only at held people, which suffices because holdChanged() holds a person that gets a
// change. A let-go slot yields null, which the lambda accepts.
bool AddressBook::hasUnsavedChanges() {
    auto changed = [](const RecordRef& record) { return record && record->changed_; };
    return !added_.empty() || !removed_.empty() ||
           std::any_of(people_.begin(), people_.end(), [&](const HeldRecord& slot) { return changed(slot.held()); }) ||
           std::any_of(groups_.begin(), groups_.end(), changed);
}

bool AddressBook::save(ErrorRef* error) {
    if (!hasUnsavedChanges()) return true;
    // A new record that was also edited is written through added_ alone, not a second time as a
    // change.
    auto isChanged = [&](const RecordRef& record) {
        return record && record->changed_ && std::find(added_.begin(), added_.end(), record) == added_.end();
    };
    std::vector<RecordRef> changed;
    for (const HeldRecord& slot : people_)
        if (isChanged(slot.held())) changed.push_back(slot.held());
    for (const RecordRef& group : groups_)
        if (isChanged(group)) changed.push_back(group);
    // On failure the lists and marks stay as they were, so the caller can correct the cause and
    // save again.
    if (!database_->save(added_, changed, removed_, error)) return false;
    letGoSaved();
    added_.clear();
    removed_.clear();
    announceSave();
    return true;
}

// Saved people are kept by id from here on, in the book and in its groups;
// a member from another book stays held.
void AddressBook::letGoSaved() {
    for (HeldRecord& slot : people_) {
        // The mark is cleared before letting go, since the slot no longer gives the held record
        // afterwards.
        if (slot.held()) slot.held()->changed_ = false;
        slot.letGo();
    }
    for (const RecordRef& group : groups_) {
        group->changed_ = false;
        for (HeldRecord& member : group->members_)
            if (member.held() && member.held()->book_ == this) member.letGo();
    }
}

void AddressBook::detachAll() {
    // A count above one means someone besides groups_ has the group. This loop must precede the
    // next one: fetching members sets book_ on the people it reads, and the next loop clears it
    // again.
    for (const RecordRef& group : groups_)
        if (group.use_count() > 1) holdMembers(*group);
    for (const HeldRecord& slot : people_)
        if (RecordRef person = slot.record()) person->book_ = nullptr;
    for (const auto* list : {&groups_, &removed_})
        for (const RecordRef& record : *list) record->book_ = nullptr;
}

void AddressBook::revert() {
    // Records that callers still hold lose their link here, before the lists that lead to them are
    // emptied.
    detachAll();
    people_.clear();
    groups_.clear();
    added_.clear();
    removed_.clear();
    loaded_ = false;
}

int AddressBook::registerExternalChangeCallback(ChangeCallback callback) {
    std::lock_guard lock(shared_->mutex);
    int token = shared_->nextToken++;
    shared_->callbacks.emplace(token, std::move(callback));
    return token;
}

void AddressBook::unregisterExternalChangeCallback(int token) {
    std::lock_guard lock(shared_->mutex);
    shared_->callbacks.erase(token);
}

void AddressBook::announceSave() {
    std::vector<std::weak_ptr<Shared>> others;
    {
        std::lock_guard lock(Shared::registryMutex());
        // The handles are gathered under the lock and posted to after it is released. The saving
        // handle leaves itself out.
        for (const auto& handle : Shared::registry())
            if (handle.lock() != shared_) others.push_back(handle);
    }
    for (const auto& other : others) {
        RunLoop::main().post([other] {
            // A handle closed between the save and this moment is not called.
            auto shared = other.lock();
            if (!shared) return;
            std::map<int, ChangeCallback> callbacks;
            {
                std::lock_guard lock(shared->mutex);
                // The callbacks run from a copy with the mutex free, so that one of them may
                // register or unregister without blocking on it. They run in order of token, which
                // is order of registration.
                callbacks = shared->callbacks;
            }
            for (const auto& [token, callback] : callbacks) callback();
        });
    }
}

}  // namespace velora::platform::stores
