/*
 * Checks how the lines of a vCard become properties of a person in the device book. Most tests
 * pass lines to read, which wraps them into a card, adds a person from it through addrBook, and
 * has describe turn the result into a list of short texts to compare. Others replace an existing
 * person, or save and read the book again, to see what survives a good card and an unreadable one.
 */
#include "Classes/contacts/book/VCardPersonReader.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/BookContact.h"
#include "platform/foundation/DateFormatter.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

using Texts = std::vector<std::string>;

// Dates are cut down to the day and dictionaries are written with their keys in stored order, as
// in {Country:C,City:Ci}. An empty dictionary gives {}, which keeps it distinct from an empty
// text.
std::string render(const Value& value) {
    if (value.type() == Value::Type::Date) return DateFormatter("yyyy-MM-dd").stringFromDate(value.date());
    if (DictRef dict = value.dict()) {
        std::string text;
        for (const std::string& key : dict->keys()) text += (text.empty() ? "" : ",") + key + ":" + dict->get(key).stringValue();
        return "{" + text + "}";
    }
    return value.stringValue();
}

class VCardPersonReaderTest : public testsupport::DeviceBookFixture {
protected:
    // Everything the reader put on the person, one text per value.
    Texts describe(const AddressBookRecord& person) {
        // Facts follow the order of properties(), not that of the card, and groups come last.
        // Expected lists must be written in that order: a note is listed before a phone even when
        // the card has the phone first.
        Texts facts;
        for (ABPropertyID property : VCardPersonReader::properties()) {
            std::string name = BookContact::propertyString(property).value_or("Property");
            Value value = person.copyValue(property);
            if (auto values = value.objectAs<MultiValue>()) {
                for (const auto& entry : values->entries())
                    facts.push_back(name + ":" + entry.label.value_or("") + "=" + render(entry.value));
            } else if (value) {
                facts.push_back(name + "=" + render(value));
            }
        }
        // Membership is not stored on the person, so the groups of addrBook are searched. Members
        // are matched by address, which means the person passed in must be the very record held by
        // that book, not a copy from savedBook.
        for (const RecordRef& group : addrBook.addressBook()->copyArrayOfAllGroups())
            for (const RecordRef& member : group->copyArrayOfAllMembers())
                if (member.get() == &person) facts.push_back("Group=" + group->copyCompositeName().value_or(""));
        return facts;
    }

    Texts read(const std::string& lines) {
        // Each call adds a further person to the same book. The lines must end with their own line
        // end, or the closing line would run into the last of them.
        RecordRef person = addrBook.AddOneContact("A:0:1\nBEGIN:VCARD\nVERSION:2.1\n" + lines + "END:VCARD\n");
        return describe(*person);
    }
};

TEST_F(VCardPersonReaderTest, TheThirtySevenLinesAtVersionsFourThreeAndSixOne) {
    struct Case {
        const char* line;
        Texts atSixOne;
        // Left empty when 4.3 gives the same facts as 6.1. Since empty already has that meaning, a
        // line that 4.3 drops is marked "(ignored)" and turned into an empty list before
        // comparing.
        Texts atFourThree;
    };
    const std::string mobile = AB::kPersonPhoneMobileLabel;
    const std::string other = AB::kOtherLabel;
    // The kind CELL wins over WORK, HOME or OTHER beside it, and CAR falls back to the other
    // label. On 4.3 an other fax is stored as a work fax and a QQ account is dropped. ADR;OTHER
    // with nothing between its semicolons still adds an entry. In X-ANNIV the items are split at
    // the escaped slash, and the unreadable second one is skipped without losing the first.
    const Case cases[] = {
        {"N;CHARSET=UTF-8:;张;;三;;;", {"First Name=三", "Last Name=张"}, {}},
        {"TEL;IPHONE:1", {"Phone:iPhone=1"}, {}},
        {"TEL;CELL:1", {"Phone:" + mobile + "=1"}, {}},
        {"TEL;CAR:1", {"Phone:" + other + "=1"}, {}},
        {"TEL;CELL;WORK:1", {"Phone:" + mobile + "=1"}, {}},
        {"TEL;CELL;HOME:1", {"Phone:" + mobile + "=1"}, {}},
        {"TEL;CELL;OTHER:1", {"Phone:" + mobile + "=1"}, {}},
        {"TEL;PAGER:1", {"Phone:_$!<Pager>!$_=1"}, {}},
        {"TEL;VOICE:1", {"Phone:" + other + "=1"}, {}},
        {"TEL;VOICE;WORK:1", {"Phone:_$!<Work>!$_=1"}, {}},
        {"TEL;VOICE;HOME:1", {"Phone:_$!<Home>!$_=1"}, {}},
        {"TEL;VOICE;OTHER:1", {"Phone:" + other + "=1"}, {}},
        {"TEL;FAX;HOME:1", {"Phone:_$!<HomeFAX>!$_=1"}, {}},
        {"TEL;FAX;WORK:1", {"Phone:_$!<WorkFAX>!$_=1"}, {}},
        {"TEL;FAX;OTHER:1", {"Phone:_$!<OtherFAX>!$_=1"}, {"Phone:_$!<WorkFAX>!$_=1"}},
        {"TEL;FAX:1", {"Phone:_$!<OtherFAX>!$_=1"}, {"Phone:_$!<WorkFAX>!$_=1"}},
        {"EMAIL:a@b", {"Email:" + other + "=a@b"}, {}},
        {"EMAIL;WORK:a@b", {"Email:_$!<Work>!$_=a@b"}, {}},
        {"EMAIL;HOME:a@b", {"Email:_$!<Home>!$_=a@b"}, {}},
        {"EMAIL;OTHER:a@b", {"Email:" + other + "=a@b"}, {}},
        {"URL:http://x", {"URL:" + other + "=http://x"}, {}},
        {"URL;HOME:http://x", {"URL:_$!<Home>!$_=http://x"}, {}},
        {"URL;WORK:http://x", {"URL:_$!<Work>!$_=http://x"}, {}},
        {"URL;OTHER:http://x", {"URL:" + other + "=http://x"}, {}},
        {"ADR:C;S;Ci;St;Z", {"Address:" + other + "={Country:C,State:S,City:Ci,Street:St,ZIP:Z}"}, {}},
        {"ADR;WORK:C;;Ci", {"Address:_$!<Work>!$_={Country:C,City:Ci}"}, {}},
        {"ADR;HOME:;;;St;;", {"Address:_$!<Home>!$_={Street:St}"}, {}},
        {"ADR;OTHER:;;;;", {"Address:" + other + "={}"}, {}},
        {"BDAY:1990-05-04", {"Birthday=1990-05-04"}, {}},
        {"ORG:Acme;R&D;Boss", {"Organization=Acme", "Department=R&D", "Job Title=Boss"}, {}},
        {"X-GID:G1\\/G2", {"Group=G1", "Group=G2"}, {}},
        {"NOTE:", {"Note="}, {}},
        {"X-CHILD:Kid", {"Related Name:_$!<Child>!$_=Kid"}, {}},
        {"X-SPOUSE:Wife", {"Related Name:_$!<Spouse>!$_=Wife"}, {}},
        {"X-QQ:10001", {"Instant Message:" + other + "={service:QQ,username:10001}"}, {"(ignored)"}},
        {"X-MSN:a@msn", {"Instant Message:" + other + "={service:MSN,username:a@msn}"}, {}},
        {"X-ANNIV:2010-10-10\\/bad", {"Date:_$!<Anniversary>!$_=2010-10-10"}, {}},
    };
    ASSERT_EQ(std::size(cases), 37u);
    for (const char* version : {"6.1", "4.3"}) {
        // Set before the cards are read, because the labels are chosen while reading.
        useSystemVersion(version);
        for (const Case& c : cases) {
            Texts expected = std::string(version) == "4.3" && !c.atFourThree.empty() ? c.atFourThree : c.atSixOne;
            if (expected == Texts{"(ignored)"}) expected.clear();
            EXPECT_EQ(read(std::string(c.line) + "\n"), expected) << version << " " << c.line;
        }
    }
}

TEST_F(VCardPersonReaderTest, NameComponents) {
    struct Case {
        const char* value;
        Texts facts;
    };
    for (const Case& c : {Case{";Zhang;;San;;;", {"First Name=San", "Last Name=Zhang"}}, Case{"San", {"First Name=San"}},
                          Case{";;;;;;", {}}, Case{"", {}}, Case{";;Mid;;Nick;Dr.;Jr.;extra",
                                                               {"Middle Name=Mid", "Nickname=Nick", "Prefix=Dr.",
                                                                "Suffix=Jr."}},
                          Case{"Given;Family", {"Last Name=Family"}}, Case{";a\\;b\\\\;;c", {"First Name=c", "Last Name=a;b\\"}}}) {
        EXPECT_EQ(read(std::string("N;CHARSET=UTF-8:") + c.value + "\n"), c.facts) << c.value;
    }
}

TEST_F(VCardPersonReaderTest, OtherFormsAndUnreadableItems) {
    struct Case {
        const char* lines;
        Texts facts;
    };
    // An N line without CHARSET, an FN line, an unfamiliar TEL kind and a photo all add nothing.
    // The order of parameters does not matter, as TEL;HOME;VOICE shows. Of two birthdays the first
    // is kept, and 2013-02-30 is refused because no such day exists. A note is not split at an
    // escaped slash, though its doubled backslash becomes one.
    const Case cases[] = {
        {"N:;Zhang;;San;;;\nFN:San Zhang\nTEL;X-CUSTOM:1\nPHOTO;ENCODING=BASE64:AAAA\n", {}},
        {"TEL;CELL:1\\/2\n", {"Phone:_$!<Mobile>!$_=1", "Phone:_$!<Mobile>!$_=2"}},
        {"TEL;CELL:\n", {"Phone:_$!<Mobile>!$_="}},
        {"BDAY:2013-02-30\n", {}},
        {"BDAY:1990-05-04\\/1991-01-01\n", {"Birthday=1990-05-04"}},
        {"X-GID:\n", {}},
        {"TEL;HOME;VOICE;CHARSET=UTF-8:5\n", {"Phone:_$!<Home>!$_=5"}},
        {"NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:a=0D=0Ab\n", {"Note=a\r\nb"}},
        {"NOTE:a\\/b\\\\c\n", {"Note=a\\/b\\c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.lines), c.facts) << c.lines;
}

TEST_F(VCardPersonReaderTest, CloudVCardsWithQuotedPrintableNamesAndFoldedLines) {
    // Two kinds of continued line meet here. The trailing = of the quoted-printable name joins the
    // next line to it, giving 五六. The note goes on because its next line starts with a space, and
    // that space is kept between the words.
    Texts facts = read(
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E7=8E=8B;;=E4=BA=94=\r\n"
        "=E5=85=AD;;;\r\n"
        "TEL;CELL;CHARSET=UTF-8:13912345678\r\n"
        "NOTE:entered on\r\n"
        " the web\r\n");
    EXPECT_EQ(facts, (Texts{"First Name=五六", "Last Name=王", "Note=entered on the web",
                            "Phone:_$!<Mobile>!$_=13912345678"}));
}

TEST_F(VCardPersonReaderTest, AFinalLineEndChangesNothing) {
    const std::string body = "BEGIN:VCARD\nN;CHARSET=UTF-8:;A;;B;;;\nEND:VCARD";
    EXPECT_EQ(describe(*addrBook.AddOneContact(body)), describe(*addrBook.AddOneContact(body + "\n")));
}

// How fast a card of many lines reads is bench/vcard_reader.cpp's to tell.
TEST_F(VCardPersonReaderTest, ACardOfManyLinesIsReadAndSavedWhole) {
    constexpr int kLines = 20000;
    std::string lines;
    // The literal is too large for a 32-bit int, so it already has a wider type and adding i
    // cannot overflow. The numbers run from 13800000000 to 13800019999.
    for (int i = 0; i < kLines; ++i) lines += "TEL;CELL:" + std::to_string(13800000000 + i) + "\n";
    RecordRef person = addrBook.AddOneContact("A:0:1\nBEGIN:VCARD\nVERSION:2.1\n" + lines + "END:VCARD\n");
    ASSERT_TRUE(addrBook.save1());
    // The id is asked for after save1, since a person who was never saved carries the invalid one.
    const auto saved = savedBook()->personWithRecordID(person->recordID());
    ASSERT_TRUE(saved);
    const auto phones = entriesOf(*saved, AB::kPersonPhoneProperty);
    ASSERT_EQ(phones.size(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(phones.front(), std::make_pair(std::string(AB::kPersonPhoneMobileLabel), std::string("13800000000")));
    EXPECT_EQ(phones.back().second, std::to_string(13800000000 + kLines - 1));
}

TEST_F(VCardPersonReaderTest, AVCardThatCannotBeReadLeavesThePersonAsItWas) {
    RecordRef person = addPerson({{AB::kPersonFirstNameProperty, "Kept"}, {AB::kPersonNoteProperty, "old"}});
    // The name line is readable and only the note holds bytes that are not UTF-8. The old name
    // must survive all the same, so a card has to be accepted as a whole before the person is
    // changed.
    EXPECT_FALSE(addrBook.replaceOneContact("BEGIN:VCARD\nN;CHARSET=UTF-8:;New;;;;;\nNOTE:\xff\xfe\nEND:VCARD\n", person));
    EXPECT_EQ(describe(*person), (Texts{"First Name=Kept", "Note=old"}));
    // Here the raw text is plain ASCII and the fault appears only after decoding: C3 opens a
    // two-byte character that 28 cannot complete. Checking the undecoded card would not catch it.
    addrBook.replaceContactForAddressBook(person->recordID(), "BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:=C3=28\nEND:VCARD\n");
    EXPECT_EQ(describe(*person), (Texts{"First Name=Kept", "Note=old"}));
    RecordRef added = addrBook.AddOneContact("BEGIN:VCARD\nTEL;CELL:\x80\nEND:VCARD\n");
    // The caller still gets a record, but one outside the book: its id is invalid, and after
    // saving the book holds just the person added first.
    EXPECT_EQ(added->recordID(), AB::kInvalidRecordID);
    ASSERT_TRUE(addrBook.save1());
    EXPECT_EQ(savedBook()->personCount(), 1u);
}

TEST_F(VCardPersonReaderTest, AReplacedPersonKeepsOnlyItsPicture) {
    RecordRef person = addPerson({{AB::kPersonFirstNameProperty, "Old"},
                                  {AB::kPersonFirstNamePhoneticProperty, "old"},
                                  {AB::kPersonEmailProperty, Value(phones({{"o@x", AB::kHomeLabel}}))}});
    ASSERT_TRUE(person->setImageData(Bytes{1, 2, 3}));
    // The new card has only a phone, and replacing does not merge: name, phonetic name and email
    // go although the card never mentions them. The picture is the exception and stays.
    addrBook.replaceContactForAddressBook(person->recordID(), "BEGIN:VCARD\nTEL;CELL:9\nEND:VCARD\n");
    EXPECT_EQ(describe(*person), (Texts{"Phone:_$!<Mobile>!$_=9"}));
    EXPECT_EQ(textOf(*person, AB::kPersonFirstNamePhoneticProperty), "(null)");
    EXPECT_TRUE(person->hasImageData());
}

}  // namespace
}  // namespace velora::app
