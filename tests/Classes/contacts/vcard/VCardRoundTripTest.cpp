/*
 * Takes a person from the device book through vCard text and back. Each table row is stored as a
 * person, loaded and written as a vCard, and that text is added to the book as a second contact.
 * The second contact must load as an equal record and write the same text again. The rows collect
 * the values most likely to be lost on the way, such as repeated labels, separators inside values
 * and gaps between components.
 */
#include "Classes/contacts/book/NetwrokPeople1.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/AddrBook.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class VCardRoundTripTest : public testsupport::DeviceBookFixture {
protected:
    // Only the parts given are set, so a missing part stays absent from the dictionary and is not
    // stored as an empty string.
    static Value address(std::initializer_list<std::pair<const char*, const char*>> parts) {
        auto dict = Dict::make();
        for (const auto& [key, part] : parts) dict->set(key, part);
        return Value(dict);
    }
    static Value messaging(const char* service, const char* user) {
        return Value(Dict::make(
            {{AB::kPersonInstantMessageServiceKey, service}, {AB::kPersonInstantMessageUsernameKey, user}}));
    }
};

// Written as the sync sends it, then read back into a fresh person: the same record.
TEST_F(VCardRoundTripTest, WhatIsWrittenReadsBackTheSame) {
    const std::string longText(3000, 'x');
    std::string longNote;
    // Each of the 200 lines carries =, a semicolon, a backslash, a slash and a line break, so a
    // slip in escaping or wrapping anywhere in the long note changes the result.
    for (int i = 0; i < 200; ++i) longNote += "第" + std::to_string(i) + "行 = some text;\\/\n";
    struct Row {
        const char* name;
        // An initializer_list does not own its entries. They live as long as rows because rows is
        // brace-initialised in place, so a Row must not be copied to somewhere that outlives the
        // table.
        std::initializer_list<std::pair<ABPropertyID, Value>> values;
    };
    // Repeated labels, such as two mobile numbers, two children and two anniversaries, check that
    // equal entries are neither merged nor reordered. Names outside the BMP need surrogate pairs
    // in UTF-16. The text \/ inside a value looks like the list separator and must not split it.
    // The note holding a TEL;CELL:123 line must stay a note and add no phone number. The last row
    // leaves leading components empty, so a lone department or city has to keep its place.
    const Row rows[] = {
        {"Chinese names and every kind of entry",
         {{AB::kPersonLastNameProperty, "张"},
          {AB::kPersonFirstNameProperty, "三"},
          {AB::kPersonNicknameProperty, "小张"},
          {AB::kPersonPhoneProperty,
           Value(phones({{"13800000000", AB::kPersonPhoneMobileLabel}, {"13900000000", AB::kPersonPhoneMobileLabel},
                         {"555", "自定义"}, {"020", AB::kPersonPhoneOtherFAXLabel}, {"010", AB::kPersonPhoneMainLabel},
                         {"7", AB::kPersonPhonePagerLabel}, {"8", AB::kPersonPhoneIPhoneLabel}}))},
          {AB::kPersonEmailProperty, Value(phones({{"a@w", AB::kWorkLabel}, {"b@x", "custom"}}))},
          {AB::kPersonURLProperty, Value(phones({{"http://h", AB::kPersonHomePageLabel}, {"http://w", AB::kWorkLabel}}))},
          {AB::kPersonAddressProperty,
           Value(multi(AB::kMultiDictionaryPropertyType,
                       {{address({{AB::kPersonAddressCountryKey, "中国"}, {AB::kPersonAddressStateKey, "北京"},
                                  {AB::kPersonAddressCityKey, "北京"}, {AB::kPersonAddressStreetKey, "长安街1号"}}),
                         AB::kHomeLabel},
                        {address({{AB::kPersonAddressCityKey, "Shanghai"}, {AB::kPersonAddressZIPKey, "200000"}}),
                         AB::kWorkLabel}}))},
          {AB::kPersonBirthdayProperty, day("1980-02-29")},
          {AB::kPersonDateProperty, Value(multi(AB::kMultiDateTimePropertyType,
                                                {{day("2005-06-01"), AB::kPersonAnniversaryLabel},
                                                 {day("2006-06-01"), AB::kPersonAnniversaryLabel}}))},
          {AB::kPersonRelatedNamesProperty,
           Value(phones({{"大宝", AB::kPersonChildLabel}, {"二宝", AB::kPersonChildLabel}, {"Wife", AB::kPersonSpouseLabel}}))},
          {AB::kPersonInstantMessageProperty,
           Value(multi(AB::kMultiDictionaryPropertyType,
                       {{messaging(AB::kPersonInstantMessageServiceQQ, "10001"), AB::kOtherLabel},
                        {messaging(AB::kPersonInstantMessageServiceMSN, "z@msn"), AB::kOtherLabel}}))},
          {AB::kPersonOrganizationProperty, "云"},
          {AB::kPersonNoteProperty, "第一行\r\n第二行"}}},
        {"accented names",
         {{AB::kPersonPrefixProperty, "Sr."}, {AB::kPersonFirstNameProperty, "José"},
          {AB::kPersonMiddleNameProperty, "Ñ"}, {AB::kPersonLastNameProperty, "Müller"},
          {AB::kPersonSuffixProperty, "Jr."}}},
        {"names outside the BMP", {{AB::kPersonLastNameProperty, "𠀀"}, {AB::kPersonFirstNameProperty, "𝒜😀"}}},
        {"separators and backslashes inside values",
         {{AB::kPersonLastNameProperty, "a;b"},
          {AB::kPersonFirstNameProperty, "c\\d"},
          {AB::kPersonNicknameProperty, "e\\/f;"},
          {AB::kPersonPhoneProperty, Value(phones({{"1\\/2;3", AB::kHomeLabel}, {"\\", AB::kHomeLabel}}))},
          {AB::kPersonAddressProperty,
           Value(multi(AB::kMultiDictionaryPropertyType,
                       {{address({{AB::kPersonAddressStreetKey, "A;B\\C\\/D"}}), AB::kOtherLabel}}))},
          {AB::kPersonOrganizationProperty, "Co;Ltd"},
          {AB::kPersonDepartmentProperty, "R\\D"},
          {AB::kPersonRelatedNamesProperty, Value(phones({{"Kid\\/1", AB::kPersonChildLabel}}))},
          {AB::kPersonNoteProperty, "x\\/y;z\\"}}},
        {"notes over several lines", {{AB::kPersonNoteProperty, "line1\nline2\r\nTEL;CELL:123\n\n"}}},
        {"long values", {{AB::kPersonFirstNameProperty, longText}, {AB::kPersonNoteProperty, longNote}}},
        {"empty components",
         {{AB::kPersonDepartmentProperty, "Dept"},
          {AB::kPersonAddressProperty,
           Value(multi(AB::kMultiDictionaryPropertyType,
                       {{address({{AB::kPersonAddressCityKey, "Only city"}}), AB::kHomeLabel}}))}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordRef person = addPerson(row.values);
        NetwrokPeople1 written = addrBook.loadContact(*person);
        std::string vcard = written.tovCardString_N({}, {});
        // The vCard is added below an A:0:1 line, so the reader has to get past that line to reach
        // the card.
        RecordRef fresh = addrBook.AddOneContact("A:0:1\n" + vcard);
        NetwrokPeople1 read = addrBook.loadContact(*fresh);
        // The fresh person is another record in the same book, so its LocalID is levelled before
        // the comparison; whatever else the comparison covers must match by itself.
        read.LocalID = written.LocalID;
        EXPECT_EQ(read, written) << vcard;
        // Writing the copy again must give the same text byte for byte, which also catches a
        // changed order of lines.
        EXPECT_EQ(read.tovCardString_N({}, {}), vcard);
    }
}

}  // namespace
}  // namespace velora::app
