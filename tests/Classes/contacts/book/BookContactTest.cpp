/*
 * Tests the wrapper that gives a book record names, phone lists, addresses, a birthday and a
 * picture. Most tests work on a fresh contact that is not in the book: a setter writes to the
 * record inside, and a getter or the record itself is then asked for the result. The tests for
 * equality, lookup and removal need saved people, since they depend on record ids. Absent values
 * run through the tests as a theme, because null, an empty optional and an empty string each turn
 * up as the answer in different places.
 */
#include "Classes/contacts/book/BookContact.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class BookContactTest : public testsupport::DeviceBookFixture {};

TEST_F(BookContactTest, DisplayNames) {
    struct Case {
        const char* name;
        std::vector<std::pair<ABPropertyID, Value>> values;
        const char* expected;
    };
    // Last name comes before first name with no space between, even for Li and Si. A nickname goes
    // between them in quotes, and a suffix follows " , ". Spaces around the result are trimmed. A
    // suffix alone does not count as a name: the first phone steps in, cut to its digits, so (010)
    // 123-4567 becomes 0101234567. With no phone either, the fixed text for a nameless contact is
    // used.
    const Case cases[] = {
        {"last and first", {{AB::kPersonLastNameProperty, "张"}, {AB::kPersonFirstNameProperty, "三"}}, "张三"},
        {"with a nickname",
         {{AB::kPersonLastNameProperty, "张"}, {AB::kPersonFirstNameProperty, "三"}, {AB::kPersonNicknameProperty, "小张"}},
         "张\"小张\" 三"},
        {"prefix and suffix",
         {{AB::kPersonPrefixProperty, "Dr."}, {AB::kPersonLastNameProperty, "Li"}, {AB::kPersonFirstNameProperty, "Si"},
          {AB::kPersonSuffixProperty, "Jr."}},
         "Dr. LiSi , Jr."},
        {"first name only", {{AB::kPersonFirstNameProperty, " Ann "}}, "Ann"},
        {"suffix and a phone",
         {{AB::kPersonSuffixProperty, "Jr."},
          {AB::kPersonPhoneProperty, Value(testsupport::DeviceBookFixture::phones(
                                         {{"(010) 123-4567", AB::kPersonPhoneMobileLabel}, {"2", AB::kHomeLabel}}))}},
         "0101234567"},
        {"suffix only", {{AB::kPersonSuffixProperty, "Jr."}}, "无名称"},
        {"nothing", {}, "无名称"},
    };
    for (const Case& c : cases) {
        BookContactRef contact = BookContact::contact();
        for (const auto& [property, value] : c.values) ASSERT_TRUE(contact->record()->setValue(property, value));
        EXPECT_EQ(contact->contactName(), c.expected) << c.name;
    }
}

TEST_F(BookContactTest, WrappersOfOneRecordIDAreEqual) {
    RecordRef saved = addPerson({{AB::kPersonFirstNameProperty, "A"}});
    RecordRef other = addPerson({{AB::kPersonFirstNameProperty, "B"}});
    RecordRef sameFromAnotherHandle = savedBook()->personWithRecordID(saved->recordID());
    // The two records come from different handles, so only the record id can make them equal.
    EXPECT_TRUE(BookContact(saved).isEqual(BookContact(sameFromAnotherHandle)));
    EXPECT_FALSE(BookContact(saved).isEqual(BookContact(other)));
    // Contacts that were never saved compare equal even though they are separate objects, so
    // equality cannot tell two new contacts apart.
    EXPECT_TRUE(BookContact::contact()->isEqual(*BookContact::contact()));
}

TEST_F(BookContactTest, MultiValuesAsValuesLabelsAndDictionaries) {
    BookContactRef contact = BookContact::contact();
    // With no phones set, the array itself is null, while the joined text and the lists built from
    // it are just empty. Code that uses the array directly has to check it first.
    EXPECT_EQ(contact->phoneArray(), nullptr);
    EXPECT_EQ(contact->phonenumbers(), "");
    EXPECT_TRUE(contact->phoneDictionaries().empty());
    EXPECT_TRUE(contact->phoneLabels().empty());
    contact->setPhoneDictionaries({BookContact::dictionaryWithValue("138", std::string(AB::kPersonPhoneMobileLabel)),
                                   BookContact::dictionaryWithValue("139", std::nullopt)});
    EXPECT_EQ(contact->phonenumbers(), "138 139");
    // A missing label is read back as an empty string, so labels and values keep the same length
    // and order.
    EXPECT_EQ(contact->phoneLabels(), (std::vector<std::string>{AB::kPersonPhoneMobileLabel, ""}));
    auto dictionaries = contact->phoneDictionaries();
    ASSERT_EQ(dictionaries.size(), 2u);
    EXPECT_EQ(dictionaries[1]->get(BookContact::kLabelKey).string(), "");
    EXPECT_EQ(dictionaries[1]->get(BookContact::kValueKey).string(), "139");
    contact->setAddressDictionaries({BookContact::dictionaryWithValue(
        BookContact::addressWithStreet("1 Road", "Beijing", std::nullopt, std::nullopt, "China", std::nullopt),
        std::string(AB::kHomeLabel))});
    EXPECT_EQ(contact->addressArray()->get(0)[AB::kPersonAddressCityKey].string(), "Beijing");
    // Address parts passed as nullopt are left out of the dictionary; they are not stored as empty
    // strings.
    EXPECT_FALSE(contact->addressArray()->get(0).dict()->contains(AB::kPersonAddressZIPKey));
}

TEST_F(BookContactTest, SingleValuesAreReadAndWrittenOnTheRecord) {
    BookContactRef contact = BookContact::contact();
    contact->setLastname("张");
    contact->setBirthday(day("1990-05-04"));
    EXPECT_EQ(contact->lastname(), "张");
    EXPECT_EQ(contact->compositeName(), "张");
    EXPECT_EQ(contact->birthday(), day("1990-05-04"));
    // Setting nullopt removes the value, and the getter then gives nullopt again, not an empty
    // string.
    contact->setLastname(std::nullopt);
    EXPECT_EQ(contact->lastname(), std::nullopt);
    // The phone property holds several values, so writing a plain string to it is refused.
    EXPECT_FALSE(contact->setString("text", AB::kPersonPhoneProperty));
}

TEST_F(BookContactTest, ThePictureIsStoredAsPngAndRemovedWithNone) {
    auto bitmap = Bitmap::create(3, 2);
    BookContactRef contact = BookContact::contact();
    EXPECT_EQ(contact->image(), std::nullopt);
    contact->setImage(Image(bitmap));
    auto data = contact->record()->copyImageData();
    ASSERT_TRUE(data);
    // The second byte of a PNG file is the letter P, which tells the format apart without decoding
    // the picture.
    EXPECT_EQ((*data)[1], 'P');
    auto image = contact->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    contact->setImage(std::nullopt);
    EXPECT_FALSE(contact->record()->hasImageData());
}

TEST_F(BookContactTest, PeopleAreFoundByRecordIDAndRemoveThemselves) {
    RecordRef saved = addPerson({{AB::kPersonFirstNameProperty, "A"}});
    BookContactRef found = BookContact::contactWithRecordID(saved->recordID());
    ASSERT_TRUE(found);
    // The book has one person here, so an id 100 higher belongs to nobody.
    EXPECT_EQ(BookContact::contactWithRecordID(saved->recordID() + 100), nullptr);
    EXPECT_TRUE(found->removeSelfFromAddressBook());
    // The removal is already in the saved book; the caller does not have to save after it.
    EXPECT_EQ(savedBook()->personCount(), 0u);
    // A contact that is not in the book cannot be removed from it, and the call says so.
    EXPECT_FALSE(BookContact::contact()->removeSelfFromAddressBook());
}

TEST_F(BookContactTest, PropertyFacts) {
    EXPECT_EQ(BookContact::propertyString(AB::kPersonRelatedNamesProperty), "Related Name");
    // A property that is not a person's has no name at all, while an unknown type below still gets
    // a text to show.
    EXPECT_EQ(BookContact::propertyString(AB::kGroupNameProperty), std::nullopt);
    EXPECT_EQ(BookContact::propertyTypeString(AB::kPersonPhoneProperty), "Multi String");
    EXPECT_EQ(BookContact::propertyTypeString(AB::kPersonBirthdayProperty), "Date");
    EXPECT_EQ(BookContact::propertyTypeString(999), "Invalid Property");
    EXPECT_FALSE(BookContact::propertyIsMultivalue(AB::kPersonNoteProperty));
    EXPECT_TRUE(BookContact::propertyIsMultivalue(AB::kPersonAddressProperty));
    // The service is given without a second value, and the dictionary holds only the part that was
    // given.
    EXPECT_EQ(BookContact::smsWithService(std::string("QQ"), std::nullopt)->size(), 1u);
}

}  // namespace
}  // namespace velora::app
