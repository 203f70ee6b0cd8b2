#include "platform/stores/AddressBook.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/RunLoop.h"
#include "platform/stores/DeviceStorePaths.h"

namespace velora::platform::stores {

namespace {

std::atomic<AddressBook::AuthorizationStatus> gAuthorization{AddressBook::AuthorizationStatus::Authorized};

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
    std::mutex mutex;
    std::map<int, ChangeCallback> callbacks;
    int nextToken = 1;

    static std::mutex& registryMutex() {
        static std::mutex mutex;
        return mutex;
    }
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
    std::lock_guard lock(Shared::registryMutex());
    std::erase_if(Shared::registry(), [&](const std::weak_ptr<Shared>& handle) {
        auto shared = handle.lock();
        return !shared || shared == shared_;
    });
}

void AddressBook::load() {
    if (loaded_) return;
    loaded_ = true;
    std::vector<RecordRef> people;
    std::vector<RecordRef> groups;
    // An unreadable book reads as empty, as the platform's does.
    if (!database_->load(people, groups)) return;
    for (const auto* list : {&people, &groups})
        for (const RecordRef& record : *list) record->book_ = this;
    people_ = std::move(people);
    groups_ = std::move(groups);
}

std::size_t AddressBook::personCount() { return copyArrayOfAllPeople().size(); }

std::vector<RecordRef> AddressBook::copyArrayOfAllPeople() {
    load();
    return people_;
}

RecordRef AddressBook::personWithRecordID(ABRecordID id) {
    load();
    return id == AB::kInvalidRecordID ? nullptr : findByID(people_, id);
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
    if (!database_->loadPeople(people, after, limit)) people.clear();
    return people;
}

std::vector<RecordRef> AddressBook::copyStoredGroups() {
    std::vector<RecordRef> groups;
    const bool read = database_->loadGroups(groups, [](ABRecordID id) {
        RecordRef member = AddressBookRecord::createPerson();
        member->id_ = id;
        return member;
    });
    if (!read) groups.clear();
    return groups;
}

std::vector<RecordRef> AddressBook::copyArrayOfAllSources() { return {copyDefaultSource()}; }

RecordRef AddressBook::copyDefaultSource() {
    auto source = std::make_shared<AddressBookRecord>(AB::kSourceType);
    source->id_ = AddressBookRecord::kLocalSourceID;
    source->values_[AB::kSourceTypeProperty] = Value(AB::kSourceTypeLocal);
    return source;
}

std::vector<RecordRef>& AddressBook::listFor(const RecordRef& record) {
    return record->recordType() == AB::kPersonType ? people_ : groups_;
}

bool AddressBook::addRecord(const RecordRef& record, ErrorRef* error) {
    load();
    if (!record || record->recordType() == AB::kSourceType || record->book_)
        return refuse(error, AddressBookRecord::kOperationNotPermittedByStoreError, "The record cannot be added.");
    record->book_ = this;
    listFor(record).push_back(record);
    added_.push_back(record);
    return true;
}

bool AddressBook::removeRecord(const RecordRef& record, ErrorRef* error) {
    load();
    if (!record || record->book_ != this)
        return refuse(error, AddressBookRecord::kOperationNotPermittedByStoreError, "The record is not in the book.");
    std::erase(listFor(record), record);
    auto added = std::find(added_.begin(), added_.end(), record);
    if (added != added_.end()) {
        added_.erase(added);
    } else {
        removed_.push_back(record);
    }
    if (record->recordType() == AB::kPersonType)
        for (const RecordRef& group : groups_)
            if (std::erase(group->members_, record) > 0) group->changed_ = true;
    record->book_ = nullptr;
    return true;
}

bool AddressBook::hasUnsavedChanges() {
    auto changed = [](const RecordRef& record) { return record->changed_; };
    return !added_.empty() || !removed_.empty() || std::any_of(people_.begin(), people_.end(), changed) ||
           std::any_of(groups_.begin(), groups_.end(), changed);
}

bool AddressBook::save(ErrorRef* error) {
    if (!hasUnsavedChanges()) return true;
    std::vector<RecordRef> changed;
    for (const auto* list : {&people_, &groups_})
        for (const RecordRef& record : *list)
            if (record->changed_ && std::find(added_.begin(), added_.end(), record) == added_.end())
                changed.push_back(record);
    if (!database_->save(added_, changed, removed_, error)) return false;
    for (const auto* list : {&people_, &groups_})
        for (const RecordRef& record : *list) record->changed_ = false;
    added_.clear();
    removed_.clear();
    announceSave();
    return true;
}

void AddressBook::revert() {
    for (const auto* list : {&people_, &groups_, &removed_})
        for (const RecordRef& record : *list) record->book_ = nullptr;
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
        for (const auto& handle : Shared::registry())
            if (handle.lock() != shared_) others.push_back(handle);
    }
    for (const auto& other : others) {
        RunLoop::main().post([other] {
            auto shared = other.lock();
            if (!shared) return;
            std::map<int, ChangeCallback> callbacks;
            {
                std::lock_guard lock(shared->mutex);
                callbacks = shared->callbacks;
            }
            for (const auto& [token, callback] : callbacks) callback();
        });
    }
}

}  // namespace velora::platform::stores
