/*
 * Checks the two pieces that contact sorting rests on: the initial letter of a single UTF-16 unit,
 * and the comparison of two contacts by name.
 */
#include "Classes/contacts/book/PinyinInitialLookup.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/BookContact.h"
#include "platform/foundation/Device.h"

namespace velora::app {
namespace {

TEST(PinyinInitialLookupTest, IdeographsGiveTheirInitialAndOtherUnitsTheirLowByte) {
    struct Case {
        char16_t unit;
        signed char expected;
    };
    // From U+4E00 to U+9FA5 a unit gives a lower-case initial. Those outside keep their low byte:
    // U+9FA6 gives 0xA6, negative as a signed char, and U+FF41 gives 0x41, which is 'A'.
    for (const Case& c : {Case{u'一', 'y'}, Case{u'\u9FA5', 'y'}, Case{u'曾', 'c'}, Case{u'单', 'd'},
                          Case{u'\u5159', 's'}, Case{u'\u9FA6', static_cast<signed char>(0xA6)},
                          Case{u'Q', 'Q'}, Case{u'q', 'q'}, Case{u'7', '7'}, Case{u'\uFF41', 'A'},
                          Case{u'\u4DFF', static_cast<signed char>(0xFF)}}) {
        EXPECT_EQ(hanziInitialLetter(c.unit), c.expected) << std::hex << static_cast<unsigned>(c.unit);
    }
}

TEST(PinyinInitialLookupTest, NamesCompareByTheLocalizedOrderAndAContextReversesIt) {
    // The order of names depends on the locale, which is shared by the process, so it is set here
    // and restored at the end.
    Device::current().setLocaleIdentifier("zh_CN");
    auto named = [](const char* first) {
        BookContactRef contact = BookContact::contact();
        contact->setFirstname(first);
        return contact;
    };
    auto zhang = named("张");
    auto li = named("李");
    EXPECT_LT(contactNameCompare(*li, *zhang, 0), 0);
    EXPECT_GT(contactNameCompare(*zhang, *li, 0), 0);
    EXPECT_GT(contactNameCompare(*li, *zhang, 1), 0);
    EXPECT_EQ(contactNameCompare(*li, *named("李"), 1), 0);
    Device::current().restoreDefaults();
}

}  // namespace
}  // namespace velora::app
