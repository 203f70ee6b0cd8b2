#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/contacts/book/AddrBookDelegate.h"
#include "Classes/contacts/book/NetwrokPeople1.h"
#include "Classes/contacts/book/SyncInfo.h"
#include "platform/stores/AddressBook.h"
#include "platform/stores/MultiValue.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The one shared holder of the device address book for the contact sync:
// the shared handle that the write-back and the wrappers work on, the cancel
// flag of the running sync, its progress delegate (not owned), the system
// version of the last reading, and the sync's book operations: reading the
// whole book as the sync payload, writing a sync reply back in batches, and
// reading one vCard into a person.
//
// Threads: the reading runs on a handle of its own; the write-back, the
// vCard reader and every user of the shared handle work on it inside the
// address-book bracket (GlobalDataManager::addressbookCondition()), which is
// also what exchanging and saving the handle take, so one thread at a time
// uses it. A write-back holds the bracket for one record at a time and for
// each save. cancel() may come from any thread; the loops stop at their next
// person or record. The delegate is called on the working thread.
class AddrBook {
public:
    static AddrBook& sharedAddrBook();
    AddrBook(const AddrBook&) = delete;
    AddrBook& operator=(const AddrBook&) = delete;

    // The shared handle, opened on first use; use it inside the bracket.
    // None while the book cannot be opened (access refused, store unreadable).
    std::shared_ptr<AddressBook> addressBook();
    // Replaces the shared handle with a fresh one on the book.
    void allocNewAddressRef();
    // Saves the shared handle; false when the store refuses.
    bool save1();

    std::shared_ptr<AddrBookDelegate> delegate() const;
    void setDelegate(std::weak_ptr<AddrBookDelegate> delegate);
    void cancel(bool cancelled) { isCancelled_ = cancelled; }
    bool isCancelled() const { return isCancelled_; }
    // The system version as of the last reading (0 before any).
    float IOS_VERSION() const { return iosVersion_; }
    long contactNum() const { return contactNum_; }
    int offSetInt() const { return offSetInt_; }

    // --- Reading: appends "id:" and the vCard of every person to `payload`,
    // reporting readLocalProgress every contactNum / 50 people from 50 up,
    // then 1.0; stops (without the 1.0) when cancelled. Answers the store's
    // error when the device book is there but cannot be opened (a damaged
    // one has then been set aside and an empty one made), so that the run
    // does not send an empty book in its place; none when access is refused,
    // which leaves the payload as it was.
    ErrorRef loadAddressBookForNetwork(std::string& payload);
    NetwrokPeople1 loadContact(const AddressBookRecord& person) const;

    // --- Write-back of a sync reply (SyncInfo): the map entries, then every
    // record written, adds with their new record ids; none when a save
    // failed, and then allDataControlFinished is not sent. The reply goes
    // once its records are parsed out of it.
    std::optional<std::vector<SyncInfoRef>> writeAddressBook(std::string reply);
    static void changeVCardToSynInfos(std::string_view reply, std::vector<SyncInfoRef>& map,
                                      std::vector<SyncInfoRef>& records) {
        SyncInfo::parseReply(reply, map, records);
    }
    static SyncInfoRef changeVcardToSyncInfo(std::string_view text, bool isInMap) {
        return SyncInfo::fromRecordText(text, isInMap);
    }
    // Batches of 30 up to 1000 records, n/40 up to 2000, n/60 beyond; a save
    // per batch and a fresh handle every 20 batches. False when a save failed.
    bool writeAddress(const std::vector<SyncInfoRef>& records);
    static int batchSize(std::size_t records);
    // A new person holding the vCard, added to the shared book (unsaved).
    RecordRef AddvCardStringToAddressBook(const std::string& vcard);
    RecordRef AddOneContact(const std::string& vcard);
    // Writes the vCard over the person of that id; nothing when there is none.
    void replaceContactForAddressBook(ABRecordID recordID, const std::string& vcard);
    void deleteContactForAddressBook(ABRecordID recordID);

    // --- vCard reader: the vCard's properties replace the person's, the
    // person joins the shared book and the groups the vCard names (created
    // when missing) and leaves the others. When the vCard cannot be read the
    // person keeps what it held and false comes back.
    bool replaceOneContact(std::string_view vcard, const RecordRef& person);
    // One address per item ("country;state;city;street;postal code"), made
    // in `addresses` when it is none.
    static void addOneAddr(const std::vector<std::string>& items, MultiValueRef& addresses, const std::string& label);

private:
    AddrBook() = default;

    mutable std::mutex mutex_;  // guards handle_ and delegate_
    std::shared_ptr<AddressBook> handle_;
    std::weak_ptr<AddrBookDelegate> delegate_;
    std::atomic<bool> isCancelled_{false};
    std::atomic<float> iosVersion_{0};
    std::atomic<long> contactNum_{0};
    std::atomic<int> offSetInt_{0};
    // Group names of the shared book during a write-back (writing thread only).
    std::vector<std::string> groupNames_;

    using NewPeople = std::vector<std::pair<RecordRef, SyncInfoRef>>;
    static void storeNewRecordIDs(NewPeople& added);
    void clearReplacedProperties(AddressBookRecord& person) const;
    void joinGroups(const RecordRef& person, const std::vector<std::string>& names);
};

}  // namespace velora::app
