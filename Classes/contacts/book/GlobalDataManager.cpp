/*
 * Keeps the shared state of the contact module in a single Slots object created on first use.
 * Ordinary slots are read and replaced through get() and put(), which hold one mutex just long
 * enough to copy or move the value; the brackets are handed out by reference and the run counter
 * is atomic. A getter for a pointer slot shares the held object with the caller, so the mutex does
 * not cover work on its contents.
 */
#include "Classes/contacts/book/GlobalDataManager.h"

#include <atomic>
#include <mutex>

namespace velora::app {

namespace {

// The initial values apply until a setter is first called. The pointer slots made with shared_ptr
// start null, so their readers must cope with null; isFrontNow and stopAddData are the two flags
// that start true.
struct Slots {
    std::mutex mutex;
    std::shared_ptr<ContactsPeopleMap> contactsPeople;
    std::shared_ptr<Owner> owner;
    ArrayRef sortedContactsArray;
    std::shared_ptr<SectionedContacts> allContacts;
    DictRef trimDialsDict;
    DictRef beginDicts;
    float dialCount = 0;
    float downImageThreadCount = 0;
    bool hasLogined = false;
    bool stopWriteFlag = false;
    bool stopWriteImageFlag = false;
    bool isFrontNow = true;
    bool stopAddData = true;
    bool isChangeingAllData = false;
    bool isWindowEditing = false;
    bool isWindowEditingContactInfo = false;

    // Separate locks: holding one does not keep out the holder of another. Code that needs both
    // the all-contacts list and the address book takes allContactsCondition first; the opposite
    // order could deadlock with it.
    ContactBracket addrCondition;
    ContactBracket sortedContactsCondition;
    ContactBracket allContactsCondition;
    ContactBracket addressbookCondition;
    ContactBracket contactsPeopleCondition;
    std::atomic<float> threadCount{0};
};

Slots& slots() {
    // Initialization of a local static is thread-safe, so threads racing on the first call get the
    // same object.
    static Slots* shared = new Slots;  // lives for the process, past static destruction
    return *shared;
}

// The member pointer selects the slot. The result is copied before the lock is released, so a
// shared_ptr already counts the caller as an owner when another thread replaces the slot, and the
// old object lives on for that caller.
template <class T>
T get(T Slots::*slot) {
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    return s.*slot;
}

// The replaced value is dropped while the mutex is held. Since std::mutex is not recursive, a
// destructor run by this assignment must not call accessors that use get() or put().
template <class T>
void put(T Slots::*slot, T value) {
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    s.*slot = std::move(value);
}

}  // namespace

std::shared_ptr<ContactsPeopleMap> GlobalDataManager::ContactsPeople() { return get(&Slots::contactsPeople); }
// Swaps the pointer only: a thread that fetched the former map keeps working on that one and must
// call the getter again to see the new map.
void GlobalDataManager::setContactsPeople(std::shared_ptr<ContactsPeopleMap> people) {
    put(&Slots::contactsPeople, std::move(people));
}
std::shared_ptr<Owner> GlobalDataManager::Global_owner() { return get(&Slots::owner); }
void GlobalDataManager::setGlobal_owner(std::shared_ptr<Owner> owner) { put(&Slots::owner, std::move(owner)); }
ArrayRef GlobalDataManager::SortedContactsArray() { return get(&Slots::sortedContactsArray); }
void GlobalDataManager::setSortedContactsArray(ArrayRef contacts) {
    put(&Slots::sortedContactsArray, std::move(contacts));
}
std::shared_ptr<SectionedContacts> GlobalDataManager::AllContacts() { return get(&Slots::allContacts); }
void GlobalDataManager::setAllContacts(std::shared_ptr<SectionedContacts> contacts) {
    put(&Slots::allContacts, std::move(contacts));
}
DictRef GlobalDataManager::TrimDialsDict() { return get(&Slots::trimDialsDict); }
void GlobalDataManager::setTrimDialsDict(DictRef dials) { put(&Slots::trimDialsDict, std::move(dials)); }
DictRef GlobalDataManager::BeginDicts() { return get(&Slots::beginDicts); }
void GlobalDataManager::setBeginDicts(DictRef dicts) { put(&Slots::beginDicts, std::move(dicts)); }

// No mutex is needed here because the brackets are never replaced, and the references stay valid
// for the life of the process. An open bracket does not block the slot accessors, so they may be
// called inside one.
ContactBracket& GlobalDataManager::AddrCondition() { return slots().addrCondition; }
ContactBracket& GlobalDataManager::SortedContactsCondition() { return slots().sortedContactsCondition; }
ContactBracket& GlobalDataManager::allContactsCondition() { return slots().allContactsCondition; }
ContactBracket& GlobalDataManager::addressbookCondition() { return slots().addressbookCondition; }
ContactBracket& GlobalDataManager::ContactsPeopleCondition() { return slots().contactsPeopleCondition; }

// Load and store are each atomic, but adding 1 takes both calls, so the count is exact only while
// one thread at a time raises it.
float GlobalDataManager::Global_threadCount() { return slots().threadCount; }
void GlobalDataManager::setGlobal_threadCount(float count) { slots().threadCount = count; }
float GlobalDataManager::Global_dialCount() { return get(&Slots::dialCount); }
void GlobalDataManager::setGlobal_dialCount(float count) { put(&Slots::dialCount, count); }
float GlobalDataManager::Global_DownImageThreadCount() { return get(&Slots::downImageThreadCount); }
void GlobalDataManager::setGlobal_DownImageThreadCount(float count) { put(&Slots::downImageThreadCount, count); }

// Setting a flag triggers nothing here. Work already running notices a change only when it calls
// the getter again.
bool GlobalDataManager::HasLogined() { return get(&Slots::hasLogined); }
void GlobalDataManager::setHasLogined(bool flag) { put(&Slots::hasLogined, flag); }
bool GlobalDataManager::StopWriteFlag() { return get(&Slots::stopWriteFlag); }
void GlobalDataManager::setStopWriteFlag(bool flag) { put(&Slots::stopWriteFlag, flag); }
bool GlobalDataManager::StopWriteImageFlag() { return get(&Slots::stopWriteImageFlag); }
void GlobalDataManager::setStopWriteImageFlag(bool flag) { put(&Slots::stopWriteImageFlag, flag); }
bool GlobalDataManager::IsFrontNow() { return get(&Slots::isFrontNow); }
void GlobalDataManager::setIsFrontNow(bool flag) { put(&Slots::isFrontNow, flag); }
bool GlobalDataManager::StopAddData() { return get(&Slots::stopAddData); }
void GlobalDataManager::setSStopAddData(bool flag) { put(&Slots::stopAddData, flag); }
bool GlobalDataManager::IsChangeingAllData() { return get(&Slots::isChangeingAllData); }
void GlobalDataManager::setIsChangeingAllData(bool flag) { put(&Slots::isChangeingAllData, flag); }
bool GlobalDataManager::IsWindowEditing() { return get(&Slots::isWindowEditing); }
void GlobalDataManager::setIsWindowEditing(bool flag) { put(&Slots::isWindowEditing, flag); }
bool GlobalDataManager::IsWindowEditing_ContactInfo() { return get(&Slots::isWindowEditingContactInfo); }
void GlobalDataManager::setIsWindowEditing_ContactInfo(bool flag) { put(&Slots::isWindowEditingContactInfo, flag); }

}  // namespace velora::app
