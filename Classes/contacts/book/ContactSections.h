#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/stores/AddressBookRecord.h"
#include "Classes/Namespace.h"

namespace velora::app {

class BookContact;
using BookContactRef = std::shared_ptr<BookContact>;
using ContactSection = std::vector<BookContactRef>;
// 27 sections: the contacts filed under "A" to "Z", then "#" for the rest.
using SectionedContacts = std::vector<ContactSection>;

struct SurnameInitial {
    std::string_view surname;
    char letter;
};

// Surnames filed under the initial of their surname reading, which is not
// the common reading the pinyin table gives (曾 is "zeng" as a name, "ceng"
// otherwise).
inline constexpr SurnameInitial kSurnameInitialTable[] = {
    {"曾", 'Z'}, {"解", 'X'}, {"仇", 'Q'}, {"朴", 'P'}, {"查", 'Z'}, {"能", 'N'}, {"乐", 'Y'}, {"单", 'S'},
    {"区", 'O'}, {"召", 'S'}, {"折", 'S'}, {"黑", 'H'}, {"繁", 'P'}, {"秘", 'B'}, {"褚", 'C'}, {"适", 'K'},
    {"句", 'G'}, {"阚", 'K'}, {"乜", 'N'}, {"眭", 'S'}, {"祭", 'Z'}, {"缪", 'M'},
};

// How contact lists are cut into sections by the initial of each display
// name and kept sorted. Stateless; the lists belong to their caller (the
// shared all-contacts list is guarded by its bracket).
class ContactSections {
public:
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ#";
    static constexpr std::size_t kCount = kLetters.size();
    static constexpr std::size_t kOtherSection = kCount - 1;

    ContactSections() = delete;

    static SectionedContacts makeEmpty() { return SectionedContacts(kCount); }
    // Files the people, in the order given, into sections, then sorts each
    // section; `withPhoneOnly` leaves out people without a phone number.
    static SectionedContacts build(const std::vector<RecordRef>& people, bool withPhoneOnly);
    // The section of a display name: "#" for an empty one or one starting
    // with "≪", else the surname table's letter, else the pinyin initial.
    static std::size_t sectionOf(std::string_view displayName);
    // Ascending by the localized comparison of display names.
    static void sort(ContactSection& section);
    // Appends the contact to its section, then sorts that section.
    static void add(SectionedContacts& sections, const BookContactRef& contact);
    // Takes every entry of the contact's record id out of every section.
    static void remove(SectionedContacts& sections, const BookContact& contact);
    // Where a name stands in its section, by plain comparison with the
    // display names: its position when present, else the position of the
    // last entry before it (-1 before all); 0 for an empty section.
    static long search(const SectionedContacts& sections, std::string_view name);
};

}  // namespace velora::app
