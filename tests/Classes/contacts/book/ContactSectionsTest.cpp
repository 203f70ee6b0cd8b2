/*
 * Checks how names are filed into 27 lettered sections and how a section is kept sorted, searched
 * and emptied. Contacts are built in memory from a first name alone, without a device book.
 */
#include "Classes/contacts/book/ContactSections.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/BookContact.h"

namespace velora::app {
namespace {

char letterOf(std::string_view name) { return ContactSections::kLetters[ContactSections::sectionOf(name)]; }

BookContactRef named(const char* first) {
    BookContactRef contact = BookContact::contact();
    contact->setFirstname(first);
    return contact;
}

TEST(ContactSectionsTest, NamesAreFiledByTheirInitial) {
    struct Case {
        const char* name;
        char letter;
    };
    // Some characters are filed by their reading as a surname: 曾 goes under Z, although
    // hanziInitialLetter gives c for it. Full-width letters count as plain ones, while digits,
    // signs, accented letters and the empty name go to '#'.
    for (const Case& c : {Case{"曾小贤", 'Z'}, Case{"单田芳", 'S'}, Case{"乐嘉", 'Y'}, Case{"张三", 'Z'},
                          Case{"李四", 'L'}, Case{"查理", 'Z'}, Case{"无名称", 'W'}, Case{"bob", 'B'},
                          Case{"Alice", 'A'}, Case{"\uFF41bc", 'A'}, Case{"7 Eleven", '#'}, Case{"≪x", '#'},
                          Case{"", '#'}, Case{"émile", '#'}, Case{"+86", '#'}}) {
        EXPECT_EQ(letterOf(c.name), c.letter) << c.name;
    }
}

TEST(ContactSectionsTest, ListsHaveTwentySevenSectionsKeptSorted) {
    SectionedContacts sections = ContactSections::makeEmpty();
    EXPECT_EQ(sections.size(), 27u);
    for (const char* name : {"Bz", "Ba", "Bm"}) ContactSections::add(sections, named(name));
    ASSERT_EQ(sections[1].size(), 3u);
    EXPECT_EQ(sections[1][0]->contactName(), "Ba");
    EXPECT_EQ(sections[1][2]->contactName(), "Bz");
    // In Ba, Bm, Bz a name that is absent gives the last entry sorting before it: Bp gives 1, as
    // Bm does, and B gives -1. An empty section gives 0, so the result alone does not prove a
    // match.
    EXPECT_EQ(ContactSections::search(sections, "Bm"), 1);
    EXPECT_EQ(ContactSections::search(sections, "Bp"), 1);
    EXPECT_EQ(ContactSections::search(sections, "B"), -1);
    EXPECT_EQ(ContactSections::search(sections, "Zed"), 0);
    // Never-saved people share the invalid record id, so they count as one contact.
    ContactSections::remove(sections, *named("Other"));
    EXPECT_TRUE(sections[1].empty());
}

}  // namespace
}  // namespace velora::app
