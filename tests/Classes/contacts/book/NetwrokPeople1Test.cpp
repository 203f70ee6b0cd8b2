/*
 * Checks the vCard text that the sync sends for one person. Each test adds people through the
 * fixture, and vcardOf then goes through the saved book: it collects the groups, loads the person
 * as a contact and has it write its text. The tests cover the order of lines, escaping, the
 * mapping of labels, and what is left out.
 */
#include "Classes/contacts/book/NetwrokPeople1.h"

#include <gtest/gtest.h>

#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class NetwrokPeople1Test : public testsupport::DeviceBookFixture {
protected:
    // The person's vCard as the sync sends it, read from the saved book.
    std::string vcardOf(const RecordRef& person) {
        // The person is looked up again by id in the saved book, so the text shows what was stored
        // and not the state of the record in hand. The group call returns the members and fills
        // names as a second result, so it must run before tovCardString_N, which takes both.
        auto book = savedBook();
        GroupNamesMap names;
        GroupMembersMap members = BookContactsManager::dicGroupsContainContactsWithAddressBook(*book, names);
        return addrBook.loadContact(*book->personWithRecordID(person->recordID())).tovCardString_N(members, names);
    }
    bool hasLine(const RecordRef& person, const std::string& line) {
        // The line ends on both sides keep a longer line from counting as a match. The first line
        // of a card has none before it, so this cannot find BEGIN:VCARD.
        return vcardOf(person).find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_F(NetwrokPeople1Test, AWholeVCardInTheProgramsOrder) {
    RecordRef person = addPerson({
        {AB::kPersonLastNameProperty, "张"},
        {AB::kPersonFirstNameProperty, "三"},
        {AB::kPersonNicknameProperty, "小张"},
        {AB::kPersonPhoneProperty,
         Value(phones({{"138", AB::kPersonPhoneMobileLabel}, {"139", AB::kPersonPhoneMobileLabel},
                       {"010", AB::kWorkLabel}, {"555", "Custom"}, {"020", AB::kPersonPhoneOtherFAXLabel}}))},
        {AB::kPersonEmailProperty, Value(phones({{"z@w.cn", AB::kWorkLabel}, {"z@h.cn", AB::kHomeLabel}}))},
        {AB::kPersonURLProperty, Value(phones({{"http://z.cn", AB::kPersonHomePageLabel}}))},
        {AB::kPersonAddressProperty,
         Value(multi(AB::kMultiDictionaryPropertyType,
                     {{Value(Dict::make({{AB::kPersonAddressCountryKey, "China"}, {AB::kPersonAddressStateKey, "BJ"},
                                         {AB::kPersonAddressCityKey, "Beijing"},
                                         {AB::kPersonAddressStreetKey, "1 Road"}})),
                       AB::kHomeLabel}}))},
        {AB::kPersonOrganizationProperty, "Acme"},
        {AB::kPersonNoteProperty, "note"},
        {AB::kPersonBirthdayProperty, day("1990-05-04")},
        {AB::kPersonDateProperty, Value(multi(AB::kMultiDateTimePropertyType,
                                              {{day("2010-10-10"), AB::kPersonAnniversaryLabel},
                                               {day("2011-11-11"), AB::kOtherLabel}}))},
        {AB::kPersonRelatedNamesProperty,
         Value(phones({{"Kid1", AB::kPersonChildLabel}, {"Kid2", AB::kPersonChildLabel}, {"Wife", AB::kPersonSpouseLabel}}))},
        {AB::kPersonInstantMessageProperty,
         Value(multi(AB::kMultiDictionaryPropertyType,
                     {{Value(Dict::make({{AB::kPersonInstantMessageServiceKey, AB::kPersonInstantMessageServiceQQ},
                                         {AB::kPersonInstantMessageUsernameKey, "10001"}})),
                       AB::kOtherLabel},
                      {Value(Dict::make({{AB::kPersonInstantMessageServiceKey, AB::kPersonInstantMessageServiceMSN},
                                         {AB::kPersonInstantMessageUsernameKey, "z@msn"}})),
                       AB::kOtherLabel}}))},
    });
    addGroup("Work", {person});
    // A group without this person in it must not show up in X-GID.
    addGroup("Empty");
    // The order of lines is fixed by the writer: the home address precedes the work address
    // although it was entered second. Numbers of one kind share a line, joined by an escaped
    // slash, as in 138\/139. The label "Custom" goes out as OTHER, and so does the home page URL.
    // Of two children the later one, Kid2, is sent, and the date labelled other gets no line.
    EXPECT_EQ(vcardOf(person),
              "BEGIN:VCARD\n"
              "VERSION:2.1\n"
              "N;CHARSET=UTF-8:;张;;三;小张;;\n"
              "TEL;CELL:138\\/139\n"
              "TEL;VOICE;WORK:010\n"
              "TEL;VOICE;OTHER:555\n"
              "TEL;FAX;OTHER:020\n"
              "EMAIL;HOME:z@h.cn\n"
              "EMAIL;WORK:z@w.cn\n"
              "URL;OTHER:http://z.cn\n"
              "ADR;HOME:China;BJ;Beijing;1 Road;;\n"
              "ORG:Acme;;\n"
              "NOTE:note\n"
              "BDAY:1990-05-04\n"
              "X-ANNIV:2010-10-10\n"
              "X-CHILD:Kid2\n"
              "X-SPOUSE:Wife\n"
              "X-QQ:10001\n"
              "X-MSN:z@msn\n"
              "X-GID:Work\n"
              "END:VCARD\n");
}

TEST_F(NetwrokPeople1Test, NamesAreEscapedAndAlwaysWritten) {
    // The N line has seven parts, hence six semicolons even for a person without a name. The
    // second part is the last name, the fourth the first name and the fifth the nickname.
    EXPECT_TRUE(hasLine(addPerson({}), "N;CHARSET=UTF-8:;;;;;;"));
    // Semicolons and backslashes inside a name are escaped, so a;b\c becomes a\;b\\c and the
    // separators can still be told apart.
    EXPECT_TRUE(hasLine(addPerson({{AB::kPersonLastNameProperty, "a;b\\c"}, {AB::kPersonFirstNameProperty, "San"}}),
                        "N;CHARSET=UTF-8:;a\\;b\\\\c;;San;;;"));
    RecordRef noGroup = addPerson({{AB::kPersonFirstNameProperty, "Solo"}});
    EXPECT_EQ(vcardOf(noGroup).find("X-GID"), std::string::npos);
}

TEST_F(NetwrokPeople1Test, OtherFaxesGoOutAsOtherPhonesBeforeVersionFive) {
    RecordRef person = addPerson({{AB::kPersonPhoneProperty, Value(phones({{"020", AB::kPersonPhoneOtherFAXLabel}}))}});
    // The same saved person is written twice, so the choice of line depends on the system version
    // at the time of writing.
    useSystemVersion("4.3");
    EXPECT_TRUE(hasLine(person, "TEL;VOICE;OTHER:020"));
    useSystemVersion("6.1");
    EXPECT_TRUE(hasLine(person, "TEL;FAX;OTHER:020"));
}

TEST_F(NetwrokPeople1Test, UnlabelledEntriesAreLeftOut) {
    MultiValueRef numbers = MultiValue::createMutable(AB::kMultiStringPropertyType);
    // A missing label differs from an unfamiliar one: this entry is dropped, whereas "Custom" in
    // the whole-card test is sent as OTHER.
    numbers->addValueAndLabel("111", std::nullopt);
    numbers->addValueAndLabel("222", std::string(AB::kHomeLabel));
    RecordRef person = addPerson({{AB::kPersonPhoneProperty, Value(numbers)}});
    std::string vcard = vcardOf(person);
    EXPECT_EQ(vcard.find("111"), std::string::npos);
    EXPECT_NE(vcard.find("TEL;VOICE;HOME:222\n"), std::string::npos);
}

}  // namespace
}  // namespace velora::app
