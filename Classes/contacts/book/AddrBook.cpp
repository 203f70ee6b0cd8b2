/*
 * Moves contacts both ways between the device address book and the text exchanged with the server.
 * Reading opens its own handle, walks the stored people in batches, copies each into a record and
 * appends its id and vCard to the payload. Writing splits the server's reply into records, applies
 * them one by one as additions, replacements or deletions, and saves after each batch. Edits and
 * saves go through one shared handle, guarded by the app-wide book bracket, while mutex_ covers
 * just the handle and delegate pointers. Both directions report progress to the delegate and stop
 * between contacts once isCancelled_ is set.
 */
#include "Classes/contacts/book/AddrBook.h"

#include <algorithm>
#include <cctype>

#include "Classes/contacts/book/BookContactsManager.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/book/VCardPersonReader.h"
#include "Classes/contacts/vcard/VCardValueScanner.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Device.h"

namespace velora::app {

namespace {

constexpr float kVersionFive = 5.0f;
constexpr long kProgressSteps = 50;
constexpr std::size_t kReadingBatch = 200;
constexpr int kSmallBatch = 30;
constexpr std::size_t kSmallWriteBack = 1000;
constexpr std::size_t kMiddleWriteBack = 2000;
constexpr int kMiddleBatches = 40;
constexpr int kLargeBatches = 60;
constexpr int kBatchesPerHandle = 20;

// Taken from a replaced person before its vCard is written in; the picture stays.
constexpr ABPropertyID kReplacedProperties[] = {
    AB::kPersonFirstNameProperty,          AB::kPersonLastNameProperty,
    AB::kPersonMiddleNameProperty,         AB::kPersonPrefixProperty,
    AB::kPersonSuffixProperty,             AB::kPersonNicknameProperty,
    AB::kPersonFirstNamePhoneticProperty,  AB::kPersonLastNamePhoneticProperty,
    AB::kPersonMiddleNamePhoneticProperty, AB::kPersonOrganizationProperty,
    AB::kPersonJobTitleProperty,           AB::kPersonDepartmentProperty,
    AB::kPersonEmailProperty,              AB::kPersonBirthdayProperty,
    AB::kPersonNoteProperty,               AB::kPersonCreationDateProperty,
    AB::kPersonModificationDateProperty,   AB::kPersonAddressProperty,
    AB::kPersonDateProperty,               AB::kPersonPhoneProperty,
    AB::kPersonInstantMessageProperty,     AB::kPersonURLProperty,
    AB::kPersonRelatedNamesProperty,
};

// The bracket is taken before mutex_ and before the bracket of the people cache; keep that order,
// or two threads can block each other. It has to allow re-entry on one thread, since
// replaceContactForAddressBook() holds it while replaceOneContact() takes it again.
ContactBracket& bookBracket() { return GlobalDataManager::addressbookCondition(); }

// Compares labels without regard to ASCII case. The sizes are compared first because std::equal
// reads as many characters from b as a has; the casts are needed because tolower is undefined for
// negative char values.
bool sameLabel(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <class T>
void append(std::optional<std::vector<T>>& list, T value) {
    // The list comes into being with its first value, so an unset list means that the person has
    // no entry of that kind.
    if (!list) list.emplace();
    list->push_back(std::move(value));
}

std::string componentOf(const AddressBookRecord& person, ABPropertyID property) {
    Value value = person.copyValue(property);
    // Anything but text becomes an empty component, which keeps the positions in nameStr.
    // propertyText() below reports it as unset instead, and does not escape.
    return value.isString() ? VCardValueScanner::escapeComponent(value.string()) : std::string();
}

std::optional<std::string> propertyText(const AddressBookRecord& person, ABPropertyID property) {
    Value value = person.copyValue(property);
    return value.isString() ? std::optional<std::string>(value.string()) : std::nullopt;
}

// The entries that have both a label and a value.
std::vector<MultiValue::Entry> labelledEntries(const AddressBookRecord& person, ABPropertyID property) {
    std::vector<MultiValue::Entry> entries;
    if (auto values = person.copyValue(property).objectAs<MultiValue>())
        for (const MultiValue::Entry& entry : values->entries())
            if (entry.label && entry.value) entries.push_back(entry);
    return entries;
}

// Parts that are not text are dropped. A value that is no dictionary gives an empty address.
AddressDict addressOf(const Value& value) {
    AddressDict address;
    if (DictRef dict = value.dict())
        for (const auto& [key, part] : *dict)
            if (part.isString()) address[key] = part.string();
    return address;
}

}  // namespace

AddrBook& AddrBook::sharedAddrBook() {
    static AddrBook* shared = new AddrBook;  // lives for the process
    return *shared;
}

std::shared_ptr<AddressBook> AddrBook::addressBook() {
    std::lock_guard lock(mutex_);
    // If opening fails the handle stays null and the next call tries again, so callers check the
    // result. The shared pointer they get keeps the old book alive for them even if the handle is
    // replaced meanwhile.
    if (!handle_) handle_ = AddressBook::create();
    return handle_;
}

void AddrBook::allocNewAddressRef() {
    // Opened before the locks are taken, so other threads do not wait for it. Changes not yet
    // saved live in the old handle, so save first, as writeAddress() does.
    std::shared_ptr<AddressBook> fresh = AddressBook::create();
    std::lock_guard bracket(bookBracket());
    std::lock_guard lock(mutex_);
    handle_.swap(fresh);
    fresh.reset();  // the old handle lets go of its records while no one else uses them
}

bool AddrBook::save1() {
    std::lock_guard bracket(bookBracket());
    auto book = addressBook();
    return book && book->save();
}

std::shared_ptr<AddrBookDelegate> AddrBook::delegate() const {
    std::lock_guard lock(mutex_);
    // Handed out as a strong pointer with the mutex already released: the listener lives through
    // the call made on it, and may itself call back into this class.
    return delegate_.lock();
}

void AddrBook::setDelegate(std::weak_ptr<AddrBookDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

ErrorRef AddrBook::loadAddressBookForNetwork(std::string& payload) {
    iosVersion_ = Value(Device::current().systemVersion()).floatValue();
    ErrorRef unopened;
    auto book = AddressBook::create(&unopened);
    // A refused permission is treated like an empty book: no error, and the payload stays as it
    // was. Other opening errors go back to the caller.
    if (!book && unopened && unopened->code() != AddressBookRecord::kOperationNotPermittedByUserError) return unopened;
    const long count = book ? static_cast<long>(book->storedPersonCount()) : 0;
    if (count == 0) return nullptr;
    GroupNamesMap groupNames;
    const GroupMembersMap groupMembers = BookContactsManager::dicGroupsContainContacts(book->copyStoredGroups(), groupNames);
    contactNum_ = count;
    // Zero for fewer than 50 people. With 1000 people it is 20, which gives 50 reports; with 120
    // it is 2, which gives 60.
    const long step = count / kProgressSteps;
    // The people come a batch at a time, so that a large book is never held whole.
    long i = 0;
    // Each further batch is asked for by the last id of the one before. The bound on i holds the
    // walk to the number counted at the start, so people added meanwhile cannot push the progress
    // past 1.
    for (auto batch = book->copyStoredPeople(AB::kInvalidRecordID, kReadingBatch); !batch.empty() && i < count;
         batch = book->copyStoredPeople(batch.back()->recordID(), kReadingBatch)) {
        for (auto person = batch.begin(); person != batch.end() && i < count; ++person, ++i) {
            // A cancelled read also returns no error and leaves the people read so far in the
            // payload, so the caller cannot tell a full read by the null result alone.
            if (isCancelled_) return nullptr;
            const NetwrokPeople1 record = loadContact(**person);
            // Person 7 is written as "7:" followed by the vCard.
            payload += std::to_string(record.LocalID);
            payload += ':';
            payload += record.tovCardString_N(groupMembers, groupNames);
            // The size test must stay first: for a small book step is 0, and the remainder would
            // divide by zero.
            if (count >= kProgressSteps && i % step == 0) {
                if (auto listener = delegate()) listener->readLocalProgress(static_cast<float>(i) / static_cast<float>(count));
            }
        }
    }
    // For a book of fewer than 50 people this is the one report made.
    if (auto listener = delegate(); listener && !isCancelled_) listener->readLocalProgress(1.0f);
    return nullptr;
}

NetwrokPeople1 AddrBook::loadContact(const AddressBookRecord& person) const {
    const bool fiveOrLater = iosVersion_ >= kVersionFive;
    NetwrokPeople1 record;
    record.LocalID = person.recordID();
    // Positions carry the meaning, so an absent part still leaves its semicolon: last name "Doe"
    // and first name "Ann" alone give ";Doe;;Ann;;;".
    record.nameStr = ";" + componentOf(person, AB::kPersonLastNameProperty) + ";" +
                     componentOf(person, AB::kPersonMiddleNameProperty) + ";" +
                     componentOf(person, AB::kPersonFirstNameProperty) + ";" +
                     componentOf(person, AB::kPersonNicknameProperty) + ";" +
                     componentOf(person, AB::kPersonPrefixProperty) + ";" +
                     componentOf(person, AB::kPersonSuffixProperty);

    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonPhoneProperty)) {
        const std::string& label = *entry.label;
        std::string number = entry.value.stringValue();
        auto is = [&](const char* known) { return sameLabel(label, known); };
        // The first matching label wins, and a label not listed here, such as one the user made
        // up, lands in otherTells. So does the other-fax label before version 5.
        if (is(AB::kPersonPhoneMobileLabel)) append(record.moibles, number);
        else if (is(AB::kPersonPhoneIPhoneLabel)) append(record.iphones, number);
        else if (is(AB::kPersonPhonePagerLabel)) append(record.pagers, number);
        else if (is(AB::kWorkLabel)) append(record.workTells, number);
        else if (is(AB::kHomeLabel)) append(record.homeTells, number);
        else if (is(AB::kPersonPhoneHomeFAXLabel)) append(record.homeFaxs, number);
        else if (is(AB::kPersonPhoneWorkFAXLabel)) append(record.workFaxs, number);
        else if (is(AB::kPersonPhoneOtherFAXLabel) && fiveOrLater) append(record.otherFaxs, number);
        else append(record.otherTells, number);
    }
    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonEmailProperty)) {
        auto& list = sameLabel(*entry.label, AB::kWorkLabel)   ? record.workEmails
                     : sameLabel(*entry.label, AB::kHomeLabel) ? record.homeEmails
                                                               : record.otherEmails;
        append(list, entry.value.stringValue());
    }
    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonURLProperty)) {
        auto& list = sameLabel(*entry.label, AB::kWorkLabel)   ? record.workUrls
                     : sameLabel(*entry.label, AB::kHomeLabel) ? record.homeUrls
                                                               : record.otherUrls;
        append(list, entry.value.stringValue());
    }
    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonAddressProperty)) {
        const std::string& label = *entry.label;
        // For addresses the home page label counts as home too, unlike for e-mails and links.
        auto& list = sameLabel(label, AB::kWorkLabel) ? record.workAddrs
                     : sameLabel(label, AB::kHomeLabel) || sameLabel(label, AB::kPersonHomePageLabel)
                         ? record.homeAddrs
                         : record.otherAddrs;
        append(list, addressOf(entry.value));
    }

    Value birthday = person.copyValue(AB::kPersonBirthdayProperty);
    if (birthday.type() == Value::Type::Date) record.bdayStr = birthday.date();
    record.companyStr = propertyText(person, AB::kPersonOrganizationProperty);
    record.department = propertyText(person, AB::kPersonDepartmentProperty);
    record.posStr = propertyText(person, AB::kPersonJobTitleProperty);
    record.note = propertyText(person, AB::kPersonNoteProperty);

    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonDateProperty)) {
        // Created for any labelled date, so a person with dates but no anniversary ends up with an
        // empty list and not an unset one. The lists for msn and qq below work the same way.
        if (!record.annivs) record.annivs.emplace();
        if (sameLabel(*entry.label, AB::kPersonAnniversaryLabel) && entry.value.type() == Value::Type::Date) {
            record.annivs->push_back(entry.value.date());
        }
    }
    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonRelatedNamesProperty)) {
        // A record has room for one child and one spouse; with several entries the last one stays.
        if (sameLabel(*entry.label, AB::kPersonChildLabel)) record.child = entry.value.stringValue();
        if (sameLabel(*entry.label, AB::kPersonSpouseLabel)) record.spouse = entry.value.stringValue();
    }
    for (const MultiValue::Entry& entry : labelledEntries(person, AB::kPersonInstantMessageProperty)) {
        if (!record.msn) record.msn.emplace();
        if (fiveOrLater && !record.qq) record.qq.emplace();
        std::string service = entry.value[AB::kPersonInstantMessageServiceKey].stringValue();
        std::string user = entry.value[AB::kPersonInstantMessageUsernameKey].stringValue();
        if (service == AB::kPersonInstantMessageServiceMSN) record.msn->push_back(user);
        if (fiveOrLater && service == AB::kPersonInstantMessageServiceQQ) record.qq->push_back(user);
    }
    return record;
}

// Returns what changeVCardToSynInfos() put into map, followed by the records to apply. The records
// are shared, so ids assigned while writing show up in the returned list. None means that a save
// failed. A cancelled run still returns the list, but the delegate is not told that it finished.
std::optional<std::vector<SyncInfoRef>> AddrBook::writeAddressBook(std::string reply) {
    std::vector<SyncInfoRef> map;
    std::vector<SyncInfoRef> records;
    changeVCardToSynInfos(reply, map, records);
    std::string().swap(reply);  // the records hold their own texts
    if (records.empty()) {
        if (auto listener = delegate()) listener->allDataControlFinished();
        return map;
    }
    {
        ContactBracket::Scope bracket(bookBracket());
        // joinGroups() looks names up in this list and appends the groups it creates. It must be
        // fresh before the first record, or existing groups would be created again.
        groupNames_ = BookContactsManager::sharedBookContactsManager().getAllGroupsName();
    }
    const bool saved = writeAddress(records);
    map.insert(map.end(), records.begin(), records.end());
    if (!saved) return std::nullopt;
    if (auto listener = delegate(); listener && !isCancelled_) listener->allDataControlFinished();
    return map;
}

// Records between two saves: 30 up to 1000 records, then 1001 / 40 = 25 rising to 2000 / 40 = 50,
// then 2001 / 60 = 33 and upward. It never gets below 25, so the remainders in writeAddress()
// cannot divide by zero.
int AddrBook::batchSize(std::size_t records) {
    if (records <= kSmallWriteBack) return kSmallBatch;
    if (records <= kMiddleWriteBack) return static_cast<int>(records / kMiddleBatches);
    return static_cast<int>(records / kLargeBatches);
}

bool AddrBook::writeAddress(const std::vector<SyncInfoRef>& records) {
    const long total = static_cast<long>(records.size());
    const int batch = batchSize(records.size());
    offSetInt_ = batch;
    NewPeople added;
    bool saved = true;
    // Counts from 1, so that a batch ends where done is a multiple of its size. With 70 records
    // saves follow the 30th and the 60th, and the save after the loop covers the last 10.
    for (long done = 1; done <= total && !isCancelled_; ++done) {
        const SyncInfoRef& record = records[static_cast<std::size_t>(done - 1)];
        const std::string vcard = record->vcard.value_or("");
        switch (record->type) {
            // The person is kept along with its record because its id is not final until the book
            // is saved.
            case SyncInfo::kAdd: added.emplace_back(AddvCardStringToAddressBook(vcard), record); break;
            case SyncInfo::kReplace: replaceContactForAddressBook(record->localID, vcard); break;
            case SyncInfo::kDelete: deleteContactForAddressBook(record->localID); break;
            default: break;
        }
        if (done % batch != 0) continue;
        if (auto listener = delegate()) listener->ItemForAddrBookAtIndexPath(done, total);
        if (!save1()) {
            saved = false;
            break;
        }
        // The order matters: the save makes the ids final, then they are stored, and then the
        // handle may go. A batch of 30 renews the handle after every 600 records, which frees what
        // the old one had gathered.
        storeNewRecordIDs(added);
        if (done % (static_cast<long>(batch) * kBatchesPerHandle) == 0) allocNewAddressRef();
    }
    // save1() stands first so that it runs even after a failed batch, while the failure still
    // decides the result. After a cancel it saves the records already applied.
    saved = save1() && saved;
    storeNewRecordIDs(added);
    if (auto listener = delegate(); listener && saved && !isCancelled_) listener->ItemForAddrBookAtIndexPath(total, total);
    return saved;
}

// A saved person's record id is final: its record takes it now, and the
// person goes, so that a long write-back does not hold every person it added.
void AddrBook::storeNewRecordIDs(NewPeople& added) {
    for (const auto& [person, record] : added) record->localID = person->recordID();
    added.clear();
}

RecordRef AddrBook::AddvCardStringToAddressBook(const std::string& vcard) { return AddOneContact(vcard); }

RecordRef AddrBook::AddOneContact(const std::string& vcard) {
    RecordRef person = AddressBookRecord::createPerson();
    // A new person takes the same path as a replaced one, which also adds it to the book.
    replaceOneContact(vcard, person);
    return person;
}

void AddrBook::replaceContactForAddressBook(ABRecordID recordID, const std::string& vcard) {
    if (recordID == 0) return;
    ContactBracket::Scope bracket(bookBracket());
    auto book = addressBook();
    RecordRef person = book ? book->personWithRecordID(recordID) : nullptr;
    if (!person || !replaceOneContact(vcard, person)) return;
    // The cached copy shows the old content once the person is rewritten, so it is dropped. This
    // happens after a successful replacement; an unreadable vCard leaves both the person and the
    // cache alone.
    ContactBracket::Scope cacheBracket(GlobalDataManager::ContactsPeopleCondition());
    if (auto people = GlobalDataManager::ContactsPeople()) people->erase(recordID);
}

void AddrBook::deleteContactForAddressBook(ABRecordID recordID) {
    if (recordID == 0) return;
    ContactBracket::Scope bracket(bookBracket());
    auto book = addressBook();
    RecordRef person = book ? book->personWithRecordID(recordID) : nullptr;
    if (!person) return;
    // Removed from the handle here; the book itself changes with the next save1().
    book->removeRecord(person);
    ContactBracket::Scope cacheBracket(GlobalDataManager::ContactsPeopleCondition());
    if (auto people = GlobalDataManager::ContactsPeople()) people->erase(recordID);
}

bool AddrBook::replaceOneContact(std::string_view vcard, const RecordRef& person) {
    ContactBracket::Scope bracket(bookBracket());
    // The vCard is read in full before anything is cleared, so that text which cannot be read
    // costs the person nothing.
    auto read = VCardPersonReader(iosVersion_).read(vcard);
    if (!read) {
        ConsoleLog::write("A vCard line is not UTF-8 text; the contact keeps what it held.");
        return false;
    }
    clearReplacedProperties(*person);
    // Properties without a value in the vCard are skipped, and so stay empty after the clearing
    // above: the vCard replaces the person's fields and is not merged into them.
    for (ABPropertyID property : VCardPersonReader::properties()) {
        if (Value value = read->person->copyValue(property)) person->setValue(property, value);
    }
    if (auto book = addressBook()) book->addRecord(person);
    joinGroups(person, read->groupNames);
    return true;
}

void AddrBook::clearReplacedProperties(AddressBookRecord& person) const {
    for (ABPropertyID property : kReplacedProperties) person.removeValue(property);
    if (iosVersion_ > kVersionFive) person.removeValue(AB::kPersonSocialProfileProperty);
}

void AddrBook::joinGroups(const RecordRef& person, const std::vector<std::string>& names) {
    BookContactsManager& manager = BookContactsManager::sharedBookContactsManager();
    const ABRecordID recordID = person->recordID();
    std::vector<std::string> toJoin = names;
    // A person not yet saved has no id and so no groups to compare; it joins all the names given.
    if (recordID != AB::kInvalidRecordID) {
        std::set<std::string> membership = manager.dicGroupNameWithRecordID(recordID);
        if (!membership.empty()) {
            toJoin.clear();
            // Names found in the current membership are struck from it, and what remains are the
            // groups the vCard no longer lists. For a member of A and B whose vCard names B and C,
            // B is left alone, C is joined and A is left.
            for (const std::string& name : names)
                if (membership.erase(name) == 0) toJoin.push_back(name);
            manager.removeContactFromGroupArray({membership.begin(), membership.end()}, recordID);
        }
    }
    for (const std::string& name : toJoin) {
        if (name.empty()) continue;
        if (std::find(groupNames_.begin(), groupNames_.end(), name) == groupNames_.end()) {
            manager.download_AddGroupwithName(name);
            groupNames_.push_back(name);
        }
        ABRecordID groupID = manager.findGroupWitName(name);
        // A negative id means that the group was not found, and the person is then not added to
        // it.
        if (groupID >= 0) manager.download_AddContactWithID(person, groupID);
    }
}

void AddrBook::addOneAddr(const std::vector<std::string>& items, MultiValueRef& addresses, const std::string& label) {
    static const char* const kKeys[] = {AB::kPersonAddressCountryKey, AB::kPersonAddressStateKey,
                                        AB::kPersonAddressCityKey, AB::kPersonAddressStreetKey,
                                        AB::kPersonAddressZIPKey};
    // Returns before the list is created, so without items a null addresses stays null.
    if (items.empty()) return;
    if (!addresses) addresses = MultiValue::createMutable(AB::kMultiDictionaryPropertyType);
    for (const std::string& item : items) {
        auto parts = VCardValueScanner::splitComponents(item);
        auto address = Dict::make();
        // Parts are matched to kKeys by position: country, state, city, street, ZIP. Empty parts
        // set no key, missing ones at the end are left out, and anything past the fifth is
        // ignored.
        for (std::size_t i = 0; i < std::size(kKeys) && i < parts.size(); ++i)
            if (!parts[i].empty()) address->set(kKeys[i], parts[i]);
        addresses->addValueAndLabel(address, label);
    }
}

}  // namespace velora::app
