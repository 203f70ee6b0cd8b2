#pragma once

#include <memory>

#include "Classes/contacts/book/ContactBracket.h"
#include "Classes/contacts/book/ContactSections.h"
#include "Classes/contacts/book/Owner.h"
#include "Classes/contacts/book/contactpeople.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Process-wide state of the contact module, one slot per accessor pair: the
// contact-sync Owner, the run counter of the download and merge engines, the
// shared contact caches, a set of flags, and the brackets that keep the
// shared address book, the contacts-people cache and the all-contacts list
// to one thread at a time (each with its count of open brackets). Slots are
// never reset; setters replace the held object. Every accessor may be called
// from any thread: the slots sit behind one mutex and the run counter is
// atomic. The objects held (a cache, the owner) are guarded by their bracket
// or, for the owner, belong to the main thread.
class GlobalDataManager {
public:
    GlobalDataManager() = delete;

    static std::shared_ptr<ContactsPeopleMap> ContactsPeople();
    static void setContactsPeople(std::shared_ptr<ContactsPeopleMap> people);
    static std::shared_ptr<Owner> Global_owner();
    static void setGlobal_owner(std::shared_ptr<Owner> owner);
    static ArrayRef SortedContactsArray();
    static void setSortedContactsArray(ArrayRef contacts);
    static std::shared_ptr<SectionedContacts> AllContacts();
    static void setAllContacts(std::shared_ptr<SectionedContacts> contacts);
    static DictRef TrimDialsDict();
    static void setTrimDialsDict(DictRef dials);
    static DictRef BeginDicts();
    static void setBeginDicts(DictRef dicts);

    // The brackets, made at start.
    static ContactBracket& AddrCondition();
    static ContactBracket& SortedContactsCondition();
    static ContactBracket& allContactsCondition();
    static ContactBracket& addressbookCondition();
    static ContactBracket& ContactsPeopleCondition();
    // Their counts of open brackets.
    static int IsCPpass() { return ContactsPeopleCondition().count(); }
    static int SortedContactsCount() { return SortedContactsCondition().count(); }
    static int AllContactsCount() { return allContactsCondition().count(); }
    static int AddressBookCount() { return addressbookCondition().count(); }

    // The run counter: download and merge add 1 when they start.
    static float Global_threadCount();
    static void setGlobal_threadCount(float count);
    static float Global_dialCount();
    static void setGlobal_dialCount(float count);
    static float Global_DownImageThreadCount();
    static void setGlobal_DownImageThreadCount(float count);

    static bool HasLogined();
    static void setHasLogined(bool flag);
    static bool StopWriteFlag();
    static void setStopWriteFlag(bool flag);
    static bool StopWriteImageFlag();
    static void setStopWriteImageFlag(bool flag);
    static bool IsFrontNow();
    static void setIsFrontNow(bool flag);
    static bool StopAddData();
    static void setSStopAddData(bool flag);
    static bool IsChangeingAllData();
    static void setIsChangeingAllData(bool flag);
    static bool IsWindowEditing();
    static void setIsWindowEditing(bool flag);
    static bool IsWindowEditing_ContactInfo();
    static void setIsWindowEditing_ContactInfo(bool flag);
};

}  // namespace velora::app
