/*
 * Files contacts into lettered sections by the start of their display names and keeps the sections
 * sorted. sectionOf() picks the section for build(), add() and search() alike, so a change to its
 * rules moves both where contacts are filed and where they are looked for. Removal does not depend
 * on it.
 */
#include "Classes/contacts/book/ContactSections.h"

#include <algorithm>

#include "Classes/contacts/book/BookContact.h"
#include "Classes/contacts/book/PinyinInitialLookup.h"
#include "Classes/contacts/book/ToolSet.h"
#include "platform/foundation/Text.h"

namespace velora::app {

namespace {

constexpr std::string_view kBeforeOthers = "≪";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::size_t ContactSections::sectionOf(std::string_view displayName) {
    if (displayName.empty() || startsWith(displayName, kBeforeOthers)) return kOtherSection;
    // Has to run before the pinyin lookup, which would give these surnames another letter. Only
    // the start of the name is compared: a name beginning with 单 matches 'S' and gives section 18.
    for (const SurnameInitial& entry : kSurnameInitialTable) {
        if (startsWith(displayName, entry.surname)) return kLetters.find(entry.letter);
    }
    std::string letter = ToolSet::sectionNameNow(displayName);
    // An empty or longer result, or a character outside kLetters, falls into "#"; a returned "#"
    // is found at 26, the same section.
    std::size_t position = letter.size() == 1 ? kLetters.find(letter.front()) : std::string_view::npos;
    return position == std::string_view::npos ? kOtherSection : position;
}

SectionedContacts ContactSections::build(const std::vector<RecordRef>& people, bool withPhoneOnly) {
    SectionedContacts sections = makeEmpty();
    for (const RecordRef& person : people) {
        BookContactRef contact = BookContact::contactWithRecord(person);
        if (withPhoneOnly && !contact->phoneArray()) continue;
        sections[sectionOf(contact->contactName())].push_back(contact);
    }
    for (ContactSection& section : sections) sort(section);
    return sections;
}

void ContactSections::sort(ContactSection& section) {
    // Stable, so a contact just appended by add() ends up behind entries whose names compare
    // equal.
    std::stable_sort(section.begin(), section.end(), [](const BookContactRef& first, const BookContactRef& second) {
        return contactNameCompare(*first, *second, 0) < 0;
    });
}

void ContactSections::add(SectionedContacts& sections, const BookContactRef& contact) {
    ContactSection& section = sections.at(sectionOf(contact->contactName()));
    section.push_back(contact);
    sort(section);
}

void ContactSections::remove(SectionedContacts& sections, const BookContact& contact) {
    // Searches each section instead of asking sectionOf(), so an entry is found even if the
    // contact's name has changed since it was filed.
    for (ContactSection& section : sections) {
        std::erase_if(section, [&](const BookContactRef& entry) { return entry->isEqual(contact); });
    }
}

long ContactSections::search(const SectionedContacts& sections, std::string_view name) {
    std::size_t index = sectionOf(name);
    if (index >= sections.size() || sections[index].empty()) return 0;
    const ContactSection& section = sections[index];
    const std::u16string wanted = Text::toUtf16(name);
    long low = 0;
    long high = static_cast<long>(section.size()) - 1;
    while (low <= high) {
        long middle = low + (high - low) / 2;
        int order = wanted.compare(Text::toUtf16(section[static_cast<std::size_t>(middle)]->contactName()));
        if (order == 0) return middle;
        if (order > 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // With three entries and a name after the first but before the second, middle 1 sets high to
    // 0, middle 0 sets low to 1, and 0 is returned.
    return high;
}

}  // namespace velora::app
