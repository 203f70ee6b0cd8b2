/*
 * Checks the address book store through handles, each an AddressBook opened on the same SQLite
 * file. Changes made in a handle stay there until save(), so the tests write through one handle
 * and open another to see what was stored. Many of them also drop their own references to records,
 * because a handle lets go of saved people that no one holds and reads them again when asked. The
 * rest cover refused values, refused access, damaged files and the labelled lists that hold
 * phones, addresses and the like.
 */
#include "platform/stores/AddressBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using namespace std::chrono_literals;
using testsupport::TempDirectory;

// Builds a labelled list of one type. An entry that does not fit the type fails the test but the
// list is still returned, and no entries give an empty list that still has its type.
MultiValueRef multi(ABPropertyType type, std::vector<std::pair<Value, std::string>> entries) {
    MultiValueRef value = MultiValue::createMutable(type);
    for (auto& [item, label] : entries) EXPECT_TRUE(value->addValueAndLabel(item, label));
    return value;
}

// A person with every single value and every kind of labelled list.
RecordRef fullPerson() {
    // Each setValue is checked, because a refused value would be missing on both sides of a later
    // comparison and go unnoticed.
    RecordRef person = AddressBookRecord::createPerson();
    // The texts include Chinese characters, a semicolon and a line break, which must all come back
    // unchanged.
    const std::pair<ABPropertyID, const char*> texts[] = {
        {AB::kPersonFirstNameProperty, "三"},        {AB::kPersonLastNameProperty, "张"},
        {AB::kPersonMiddleNameProperty, "M"},        {AB::kPersonPrefixProperty, "Dr."},
        {AB::kPersonSuffixProperty, "Jr."},          {AB::kPersonNicknameProperty, "小张"},
        {AB::kPersonFirstNamePhoneticProperty, "san"}, {AB::kPersonLastNamePhoneticProperty, "zhang"},
        {AB::kPersonMiddleNamePhoneticProperty, "m"}, {AB::kPersonOrganizationProperty, "Velora; Ltd"},
        {AB::kPersonJobTitleProperty, "Engineer"},   {AB::kPersonDepartmentProperty, "Clients"},
        {AB::kPersonNoteProperty, "line one\nline two"},
    };
    for (const auto& [property, text] : texts) EXPECT_TRUE(person->setValue(property, text));
    EXPECT_TRUE(person->setValue(AB::kPersonBirthdayProperty, Date{330393600}));
    EXPECT_TRUE(person->setValue(
        AB::kPersonPhoneProperty,
        multi(AB::kMultiStringPropertyType, {{"13800000000", AB::kPersonPhoneMobileLabel},
                                             {"010-1234", AB::kWorkLabel},
                                             {"020-5678", AB::kPersonPhoneOtherFAXLabel},
                                             {"555", "custom label"}})));
    EXPECT_TRUE(person->setValue(AB::kPersonEmailProperty,
                                 multi(AB::kMultiStringPropertyType, {{"z@example.com", AB::kHomeLabel}})));
    EXPECT_TRUE(person->setValue(AB::kPersonURLProperty,
                                 multi(AB::kMultiStringPropertyType, {{"http://z.example", AB::kPersonHomePageLabel}})));
    EXPECT_TRUE(person->setValue(
        AB::kPersonAddressProperty,
        multi(AB::kMultiDictionaryPropertyType,
              {{Value(Dict::make({{AB::kPersonAddressStreetKey, "1 Road"},
                                  {AB::kPersonAddressCityKey, "Beijing"},
                                  {AB::kPersonAddressStateKey, "BJ"},
                                  {AB::kPersonAddressZIPKey, "100000"},
                                  {AB::kPersonAddressCountryKey, "China"},
                                  {AB::kPersonAddressCountryCodeKey, "cn"}})),
                AB::kWorkLabel}})));
    EXPECT_TRUE(person->setValue(AB::kPersonDateProperty,
                                 multi(AB::kMultiDateTimePropertyType, {{Date{1000000000}, AB::kPersonAnniversaryLabel}})));
    EXPECT_TRUE(person->setValue(AB::kPersonRelatedNamesProperty,
                                 multi(AB::kMultiStringPropertyType,
                                       {{"Kid", AB::kPersonChildLabel}, {"Wife", AB::kPersonSpouseLabel}})));
    EXPECT_TRUE(person->setValue(
        AB::kPersonInstantMessageProperty,
        multi(AB::kMultiDictionaryPropertyType,
              {{Value(Dict::make({{AB::kPersonInstantMessageServiceKey, AB::kPersonInstantMessageServiceQQ},
                                  {AB::kPersonInstantMessageUsernameKey, "10001"}})),
                AB::kOtherLabel}})));
    EXPECT_TRUE(person->setValue(
        AB::kPersonSocialProfileProperty,
        multi(AB::kMultiDictionaryPropertyType,
              {{Value(Dict::make({{AB::kPersonSocialProfileServiceKey, AB::kPersonSocialProfileServiceSinaWeibo},
                                  {AB::kPersonSocialProfileUsernameKey, "zhang"}})),
                "sinaweibo"}})));
    // These are only the first four bytes of a PNG file, not a picture that can be decoded. The
    // tests compare the bytes alone.
    EXPECT_TRUE(person->setImageData(Bytes{0x89, 'P', 'N', 'G'}));
    return person;
}

// Walks the property ids as one unbroken run of numbers, so the first and last names used here
// must stay its ends. A property without a value on the expected side must have none on the other
// side either.
void expectSameValues(const AddressBookRecord& actualPerson, const AddressBookRecord& expectedPerson) {
    for (ABPropertyID property = AB::kPersonFirstNameProperty; property <= AB::kPersonSocialProfileProperty;
         ++property) {
        Value expected = expectedPerson.copyValue(property);
        Value actual = actualPerson.copyValue(property);
        // Null for values that are not lists. Lists are compared by their contents, the rest as
        // plain values.
        auto expectedList = expected.objectAs<MultiValue>();
        if (expectedList) {
            // Guards the dereference on the next line. A failed ASSERT leaves only this helper,
            // and the calling test goes on.
            ASSERT_TRUE(actual.objectAs<MultiValue>()) << property;
            EXPECT_TRUE(*expectedList == *actual.objectAs<MultiValue>()) << property << actual.description();
        } else {
            EXPECT_EQ(actual, expected) << property;
        }
    }
    EXPECT_EQ(actualPerson.copyImageData(), expectedPerson.copyImageData());
}

// A detached copy of a person's values and picture.
RecordRef copyOf(const AddressBookRecord& person) {
    RecordRef copy = AddressBookRecord::createPerson();
    for (ABPropertyID property = AB::kPersonFirstNameProperty; property <= AB::kPersonSocialProfileProperty; ++property) {
        // Properties without a value are passed over, so setValue is never handed an empty one.
        if (Value value = person.copyValue(property)) {
            EXPECT_TRUE(copy->setValue(property, value)) << property;
        }
    }
    // The picture is not among the properties walked above and has to be carried over separately.
    if (auto image = person.copyImageData()) copy->setImageData(*image);
    return copy;
}

// Keeps the order of the records, so comparing two results checks order as well as membership.
std::vector<ABRecordID> idsOf(const std::vector<RecordRef>& records) {
    std::vector<ABRecordID> ids;
    for (const RecordRef& record : records) ids.push_back(record->recordID());
    return ids;
}

class AddressBookTest : public ::testing::Test {
protected:
    TempDirectory folder;
    std::string path = folder / "AddressBook.sqlite";

    // Each call opens a new handle on the same file, which sees only what was saved before. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<AddressBook> open() {
        auto book = AddressBook::create(path);
        EXPECT_TRUE(book);
        return book;
    }
};

TEST_F(AddressBookTest, APersonWithEveryKindOfValueReadsBackTheSameFromANewHandle) {
    RecordRef person = fullPerson();
    auto book = open();
    ASSERT_TRUE(book->addRecord(person));
    ASSERT_TRUE(book->save());

    auto again = open();
    // The id is read only now, since the save is what assigned it.
    RecordRef read = again->personWithRecordID(person->recordID());
    ASSERT_TRUE(read);
    expectSameValues(*read, *person);
    // For this picture the thumbnail is the same bytes as the full image.
    EXPECT_EQ(read->copyImageData(AB::kPersonImageFormatThumbnail), person->copyImageData());
    // Prefix, first, middle, last and suffix joined by spaces. The nickname, the phonetic names
    // and the organization take no part.
    EXPECT_EQ(read->copyCompositeName(), "Dr. 三 M 张 Jr.");
    // The test never set a creation date, so it was filled in on the way to the store.
    EXPECT_TRUE(read->copyValue(AB::kPersonCreationDateProperty).type() == Value::Type::Date);
}

TEST_F(AddressBookTest, RecordIDsAreAssignedAtSaveAndNeverReused) {
    auto book = open();
    RecordRef first = AddressBookRecord::createPerson();
    RecordRef second = AddressBookRecord::createPerson();
    ASSERT_TRUE(book->addRecord(first));
    ASSERT_TRUE(book->addRecord(second));
    // Adding gives no id yet, although the count below already includes both people.
    EXPECT_EQ(first->recordID(), AB::kInvalidRecordID);
    EXPECT_EQ(book->personCount(), 2u);
    ASSERT_TRUE(book->save());
    EXPECT_NE(first->recordID(), AB::kInvalidRecordID);
    EXPECT_NE(first->recordID(), second->recordID());

    ABRecordID removed = second->recordID();
    ASSERT_TRUE(book->removeRecord(second));
    RecordRef third = AddressBookRecord::createPerson();
    ASSERT_TRUE(book->addRecord(third));
    ASSERT_TRUE(book->save());
    // If the first two got 1 and 2, removing 2 frees the highest id, and the third person must
    // still get more than 2. The removal and the addition go out in the same save.
    EXPECT_GT(third->recordID(), removed);
    EXPECT_EQ(open()->personWithRecordID(removed), nullptr);
}

TEST_F(AddressBookTest, UnsavedChangesStayInTheHandleUntilSavedOrReverted) {
    auto book = open();
    RecordRef person = AddressBookRecord::createPerson();
    person->setValue(AB::kPersonFirstNameProperty, "Before");
    book->addRecord(person);
    ASSERT_TRUE(book->save());

    person->setValue(AB::kPersonFirstNameProperty, "After");
    EXPECT_TRUE(book->hasUnsavedChanges());
    // A new handle reads the store, where the old name still stands.
    EXPECT_EQ(open()->personWithRecordID(person->recordID())->copyValue(AB::kPersonFirstNameProperty),
              Value("Before"));
    book->revert();
    EXPECT_FALSE(book->hasUnsavedChanges());
    // Looked up by id again after the revert, so this asks what the handle now gives and not what
    // the old record holds.
    EXPECT_EQ(book->personWithRecordID(person->recordID())->copyValue(AB::kPersonFirstNameProperty), Value("Before"));
}

TEST_F(AddressBookTest, AnotherHandlesSaveIsAnnouncedOnTheMainLoopAndSeenAfterARevert) {
    auto reader = open();
    EXPECT_EQ(reader->personCount(), 0u);
    int calls = 0;
    reader->registerExternalChangeCallback([&] { ++calls; });

    std::thread writer([&] {
        // The writer has a handle of its own, so for the reader this is a change from outside.
        auto book = AddressBook::create(path);
        RecordRef person = AddressBookRecord::createPerson();
        book->addRecord(person);
        EXPECT_TRUE(book->save());
    });
    writer.join();
    // The writer has finished by now. The main loop gets up to five seconds to deliver the
    // callback, and the wait ends as soon as it has been called once.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return calls == 1; }, 5s));
    // The callback only announces the change. The reader goes on showing its earlier state until
    // it reverts.
    EXPECT_EQ(reader->personCount(), 0u);
    reader->revert();
    EXPECT_EQ(reader->personCount(), 1u);
}

TEST_F(AddressBookTest, HandlesOnSeveralThreadsSaveWithoutLosingRecords) {
    constexpr int kThreads = 4;
    constexpr int kPeopleEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // One handle for each thread, so the threads meet only at the store.
            auto book = AddressBook::create(path);
            for (int i = 0; i < kPeopleEach; ++i) {
                RecordRef person = AddressBookRecord::createPerson();
                person->setValue(AB::kPersonPhoneProperty,
                                 multi(AB::kMultiStringPropertyType, {{std::to_string(i), AB::kPersonPhoneMobileLabel}}));
                book->addRecord(person);
                // Saving after each person, and not once at the end, makes 100 separate saves
                // compete for the file.
                EXPECT_TRUE(book->save());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads with 25 people each make 100. A save that overwrote another's would leave fewer.
    EXPECT_EQ(open()->personCount(), std::size_t{kThreads * kPeopleEach});
}

TEST_F(AddressBookTest, GroupsKeepTheirNamesAndMembersAndLoseRemovedPeople) {
    auto book = open();
    RecordRef group = AddressBookRecord::createGroupInSource(book->copyDefaultSource());
    ASSERT_TRUE(group);
    group->setValue(AB::kGroupNameProperty, "Family");
    RecordRef stays = AddressBookRecord::createPerson();
    RecordRef leaves = AddressBookRecord::createPerson();
    for (const RecordRef& record : {stays, leaves, group}) ASSERT_TRUE(book->addRecord(record));
    ASSERT_TRUE(group->addMember(stays));
    ASSERT_TRUE(group->addMember(leaves));
    // Adding the same member again succeeds but changes nothing: the count read back below is 2,
    // not 3.
    ASSERT_TRUE(group->addMember(stays));
    ASSERT_TRUE(book->save());

    auto other = open();
    RecordRef read = other->groupWithRecordID(group->recordID());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->copyCompositeName(), "Family");
    EXPECT_EQ(read->copyArrayOfAllMembers().size(), 2u);
    ASSERT_TRUE(other->removeRecord(other->personWithRecordID(leaves->recordID())));
    // The group loses the member as soon as the person is removed from its handle, before the
    // save.
    EXPECT_EQ(read->copyArrayOfAllMembers().size(), 1u);
    ASSERT_TRUE(other->save());

    // Read through a third handle, which shows that the shorter member list was stored.
    auto members = open()->groupWithRecordID(group->recordID())->copyArrayOfAllMembers();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.front()->recordID(), stays->recordID());
}

// A large book walked in batches: each stored person once, in id order,
// with the values a loaded handle gives; unsaved changes of the reading
// handle are not among them, nor in the count, and nothing is kept in it.
TEST_F(AddressBookTest, StoredPeopleComeInBatchesWithTheirValuesAndWithoutUnsavedChanges) {
    auto book = open();
    RecordRef group = AddressBookRecord::createGroup();
    group->setValue(AB::kGroupNameProperty, "Family");
    ASSERT_TRUE(book->addRecord(group));
    std::vector<RecordRef> saved;
    // Person 2 has all the values and the others none. Those with an even index, 0, 2 and 4, join
    // the group.
    for (int i = 0; i < 5; ++i) {
        saved.push_back(i == 2 ? fullPerson() : AddressBookRecord::createPerson());
        ASSERT_TRUE(book->addRecord(saved.back()));
        if (i % 2 == 0) {
            ASSERT_TRUE(group->addMember(saved.back()));
        }
    }
    ASSERT_TRUE(book->save());

    auto reader = open();
    // One unsaved addition and one unsaved change in the reader. The stored count must stay 5, not
    // become 6.
    reader->addRecord(AddressBookRecord::createPerson());
    reader->personWithRecordID(saved[0]->recordID())->setValue(AB::kPersonFirstNameProperty, "Unsaved");
    EXPECT_EQ(reader->storedPersonCount(), 5u);

    std::vector<RecordRef> walked;
    // Each batch starts after the last id of the one before, and the invalid id stands for the
    // beginning. Five people in twos come as 2, 2 and 1, and then an empty batch ends the loop.
    for (auto batch = reader->copyStoredPeople(AB::kInvalidRecordID, 2); !batch.empty();
         batch = reader->copyStoredPeople(batch.back()->recordID(), 2)) {
        EXPECT_LE(batch.size(), 2u);
        walked.insert(walked.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(walked.size(), saved.size());
    // The comparison uses a fresh handle, because the reader would answer with its unsaved name
    // for the first person.
    auto again = open();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(walked[i]->recordID(), saved[i]->recordID());
        expectSameValues(*walked[i], *again->personWithRecordID(saved[i]->recordID()));
        // The walk gives records of its own, not the ones the reader hands out.
        EXPECT_NE(walked[i], reader->personWithRecordID(saved[i]->recordID()));
    }
    // This person was saved without a first name, so a value here could only be the reader's
    // unsaved one.
    EXPECT_FALSE(walked[0]->copyValue(AB::kPersonFirstNameProperty));
    EXPECT_EQ(walked[2]->copyValue(AB::kPersonFirstNameProperty), Value("三"));

    auto groups = reader->copyStoredGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->copyCompositeName(), "Family");
    std::vector<ABRecordID> members;
    for (const RecordRef& member : groups[0]->copyArrayOfAllMembers()) members.push_back(member->recordID());
    // The ids come in the order in which the members were added.
    EXPECT_EQ(members, (std::vector<ABRecordID>{saved[0]->recordID(), saved[2]->recordID(), saved[4]->recordID()}));
}

// A saved person that no one else holds leaves the handle's memory and comes
// back from the store with the values and id it had; while held it stays the
// same record, for the book and for its groups alike.
TEST_F(AddressBookTest, ASavedPersonIsLetGoAndReadAgainWithItsValuesAndID) {
    auto book = open();
    RecordRef group = AddressBookRecord::createGroup();
    group->setValue(AB::kGroupNameProperty, "Family");
    RecordRef person = fullPerson();
    ASSERT_TRUE(book->addRecord(group));
    ASSERT_TRUE(book->addRecord(person));
    ASSERT_TRUE(group->addMember(person));
    ASSERT_TRUE(book->save());
    const ABRecordID id = person->recordID();
    // Compares the pointers: while the test holds the person, the book and the group must both
    // give that very record.
    EXPECT_EQ(book->personWithRecordID(id), person);
    EXPECT_EQ(group->copyArrayOfAllMembers(), std::vector<RecordRef>{person});

    // The values to compare with later have to live in a separate record, since keeping the person
    // itself would prevent it from being let go.
    RecordRef saved = copyOf(*person);
    std::weak_ptr<AddressBookRecord> letGo = person;
    person.reset();
    // The test held the last reference, so neither the book nor the group keeps a saved person in
    // memory.
    EXPECT_TRUE(letGo.expired());
    EXPECT_FALSE(book->hasUnsavedChanges());
    EXPECT_EQ(book->personCount(), 1u);

    RecordRef read = book->personWithRecordID(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->recordID(), id);
    expectSameValues(*read, *saved);
    // Once read again and held, the person is one record for the group and the book alike, not a
    // copy for each.
    EXPECT_EQ(group->copyArrayOfAllMembers(), std::vector<RecordRef>{read});
    EXPECT_EQ(book->copyArrayOfAllPeople(), std::vector<RecordRef>{read});
    read.reset();
    auto all = book->copyArrayOfAllPeople();
    ASSERT_EQ(all.size(), 1u);
    expectSameValues(*all.front(), *saved);
    // Drops the last reference, so that the lookups below go to the store and not to a record
    // still held.
    all.clear();

    // Read again, it shows what the store holds: here, that another handle removed it.
    auto other = open();
    ASSERT_TRUE(other->removeRecord(other->personWithRecordID(id)));
    ASSERT_TRUE(other->save());
    EXPECT_EQ(book->personWithRecordID(id), nullptr);
    EXPECT_EQ(book->personCount(), 0u);
    // The group was neither saved nor reverted here, yet it no longer lists the removed person.
    EXPECT_TRUE(group->copyArrayOfAllMembers().empty());
}

// Changes reach the store only with a save, whoever holds the person meanwhile.
TEST_F(AddressBookTest, AnUnsavedChangeStaysInTheHandleWhenNoOneElseHoldsThePerson) {
    auto book = open();
    RecordRef person = AddressBookRecord::createPerson();
    person->setValue(AB::kPersonFirstNameProperty, "Before");
    ASSERT_TRUE(book->addRecord(person));
    ASSERT_TRUE(book->save());
    const ABRecordID id = person->recordID();
    person.reset();

    // The only outside reference ends with this statement, so the handle itself has to hold on to
    // the changed person until the save.
    book->personWithRecordID(id)->setValue(AB::kPersonFirstNameProperty, "After");
    RecordRef added = AddressBookRecord::createPerson();
    added->setValue(AB::kPersonFirstNameProperty, "Added");
    ASSERT_TRUE(book->addRecord(added));
    std::weak_ptr<AddressBookRecord> unsaved = added;
    added.reset();
    // A person who was never saved cannot be read again, so the book must keep the record alive.
    EXPECT_FALSE(unsaved.expired());
    EXPECT_TRUE(book->hasUnsavedChanges());
    EXPECT_EQ(book->personWithRecordID(id)->copyValue(AB::kPersonFirstNameProperty), Value("After"));
    EXPECT_EQ(book->personCount(), 2u);

    // Held across the save, because the book may let the person go once it is stored, and the new
    // id is still to be read.
    added = unsaved.lock();
    ASSERT_TRUE(book->save());
    const ABRecordID addedID = added->recordID();
    added.reset();
    EXPECT_EQ(idsOf(book->copyArrayOfAllPeople()), (std::vector<ABRecordID>{id, addedID}));
    auto again = open();
    EXPECT_EQ(idsOf(again->copyArrayOfAllPeople()), (std::vector<ABRecordID>{id, addedID}));
    // A second handle confirms that both the change and the addition reached the store.
    EXPECT_EQ(again->personWithRecordID(id)->copyValue(AB::kPersonFirstNameProperty), Value("After"));
    EXPECT_EQ(again->personWithRecordID(addedID)->copyValue(AB::kPersonFirstNameProperty), Value("Added"));
}

// Members let go are read again together, in several reads for a large group.
TEST_F(AddressBookTest, ALargeGroupsMembersComeBackInTheirOrder) {
    auto book = open();
    RecordRef group = AddressBookRecord::createGroup();
    ASSERT_TRUE(book->addRecord(group));
    std::vector<RecordRef> people(1200);
    for (RecordRef& person : people) {
        person = AddressBookRecord::createPerson();
        ASSERT_TRUE(book->addRecord(person));
    }
    // Added from last to first, so the order of the members is the reverse of the order of ids. A
    // read that returned them sorted by id would fail.
    for (auto person = people.rbegin(); person != people.rend(); ++person) ASSERT_TRUE(group->addMember(*person));
    ASSERT_TRUE(book->save());
    // Taken after the save, since before it no person had a valid id, and before the records are
    // let go.
    std::vector<ABRecordID> expected = idsOf(people);
    std::reverse(expected.begin(), expected.end());
    // One person stays in memory while the other 1199 are let go, so the member list has to join
    // held and reread records in the right places.
    RecordRef heldOn = people[7];
    people.clear();

    auto members = group->copyArrayOfAllMembers();
    EXPECT_EQ(idsOf(members), expected);
    // Person 7 of 1200 stands at 1199 - 7 = 1192 in the reversed list, which is size - 8. It must
    // be the held record itself.
    EXPECT_EQ(members[members.size() - 8], heldOn);
    EXPECT_EQ(book->personWithRecordID(expected.front()), members.front());
}

// A group kept beyond its handle (gone or reverted) can no longer read its
// members again, so it takes them along.
TEST_F(AddressBookTest, AGroupHeldBeyondItsHandleKeepsItsMembers) {
    // Declared outside the block, so both groups outlive the handles they came from.
    RecordRef kept;
    RecordRef reverted;
    ABRecordID id = AB::kInvalidRecordID;
    {
        auto book = open();
        RecordRef person = AddressBookRecord::createPerson();
        person->setValue(AB::kPersonFirstNameProperty, "Member");
        kept = AddressBookRecord::createGroup();
        ASSERT_TRUE(book->addRecord(person));
        ASSERT_TRUE(book->addRecord(kept));
        ASSERT_TRUE(kept->addMember(person));
        ASSERT_TRUE(book->save());
        id = person->recordID();
        // With this the test no longer holds the member, so the group cannot rely on the test to
        // keep it alive.
        person.reset();

        auto other = open();
        reverted = other->groupWithRecordID(kept->recordID());
        ASSERT_TRUE(reverted);
        // The second way for a group to lose its handle: the book is reverted while the group is
        // held. For the first group, the handle goes away at the end of the block.
        other->revert();
    }
    for (const RecordRef& group : {kept, reverted}) {
        auto members = group->copyArrayOfAllMembers();
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members.front()->recordID(), id);
        EXPECT_EQ(members.front()->copyValue(AB::kPersonFirstNameProperty), Value("Member"));
    }
}

TEST_F(AddressBookTest, ValuesOfTheWrongTypeAndForeignRecordsAreRefused) {
    RecordRef person = AddressBookRecord::createPerson();
    ErrorRef error;
    EXPECT_FALSE(person->setValue(AB::kPersonFirstNameProperty, Date{1}, &error));
    ASSERT_TRUE(error);
    // A phone property takes a labelled list, so a bare string is refused.
    EXPECT_FALSE(person->setValue(AB::kPersonPhoneProperty, "13800000000"));
    // The list is empty, so it is refused for its type and not for an entry.
    EXPECT_FALSE(person->setValue(AB::kPersonPhoneProperty, multi(AB::kMultiDateTimePropertyType, {})));
    EXPECT_FALSE(MultiValue::createMutable(AB::kMultiStringPropertyType)->addValueAndLabel(Date{1}, AB::kHomeLabel));
    EXPECT_FALSE(person->setValue(AB::kGroupNameProperty, "not a group property"));

    auto book = open();
    ASSERT_TRUE(book->addRecord(person));
    // The same record cannot be added to a handle twice.
    EXPECT_FALSE(book->addRecord(person));
    // The person belongs to the first handle, and another one must not remove it.
    EXPECT_FALSE(open()->removeRecord(person));
}

TEST_F(AddressBookTest, ARefusedAuthorizationGivesNoHandle) {
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Denied);
    ErrorRef error;
    EXPECT_EQ(AddressBook::create(path, &error), nullptr);
    // The status is set for the whole class, not for one handle. It goes back before the ASSERT
    // below, which could leave the test early and make later tests in the same process fail to
    // open a book.
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Authorized);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AddressBookRecord::kOperationNotPermittedByUserError);
    EXPECT_TRUE(AddressBook::create(path));
}

TEST_F(AddressBookTest, ADamagedStoreIsSetAsideAndAnEmptyOneTakesItsPlace) {
    {
        auto book = open();
        // Thirty full people make the file large enough that half of it still holds part of their
        // data. The block closes the handle before the file is read and overwritten.
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(book->addRecord(fullPerson()));
        ASSERT_TRUE(book->save());
    }
    const auto whole = FileManager::defaultManager().contentsAtPath(path);
    ASSERT_TRUE(whole);
    // The first damage keeps the beginning of a real database, so the opening bytes alone do not
    // give it away. The second has no database header at all.
    const std::pair<const char*, Bytes> damages[] = {
        {"cut in half", Bytes(whole->begin(), whole->begin() + static_cast<long>(whole->size() / 2))},
        {"no database", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'o', 'o', 'k', '\n'}},
    };
    for (const auto& [damage, bytes] : damages) {
        // Replaces the whole file. In the second round, that is the new store made at the end of
        // the first.
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, bytes));
        ErrorRef error;
        EXPECT_EQ(AddressBook::create(path, &error), nullptr) << damage;
        ASSERT_TRUE(error) << damage;
        EXPECT_EQ(error->code(), AddressBookRecord::kStoreDamagedError) << damage;
        // The message must name the place where the damaged file went, so that it can be found.
        EXPECT_NE(error->localizedDescription().find(path + ".damaged"), std::string::npos) << error->description();
        // The bytes are set aside unchanged, and in the second round they take the place of those
        // from the first.
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), bytes) << damage;

        // The failed call has already moved the damaged file away, so a second one on the same
        // path starts with an empty store.
        auto fresh = open();
        ASSERT_TRUE(fresh) << damage;
        EXPECT_EQ(fresh->personCount(), 0u) << damage;
        ASSERT_TRUE(fresh->addRecord(AddressBookRecord::createPerson()));
        EXPECT_TRUE(fresh->save()) << damage;
    }
}

TEST(MultiValueTest, IdentifiersStayWithTheirEntriesAndLabelsMayBeCustomOrAbsent) {
    MultiValueRef phones = MultiValue::createMutable(AB::kMultiStringPropertyType);
    auto first = phones->addValueAndLabel("1", AB::kHomeLabel);
    auto second = phones->addValueAndLabel("2", std::nullopt);
    auto third = phones->addValueAndLabel("3", "_$!<OtherFAX>!$_");
    ASSERT_TRUE(first && second && third);
    ASSERT_TRUE(phones->removeValueAtIndex(0));
    // Removing the first entry moves the third from index 2 to 1, while its identifier still finds
    // it. The removed identifier gives -1.
    EXPECT_EQ(phones->indexForIdentifier(*third), 1);
    EXPECT_EQ(phones->indexForIdentifier(*first), -1);
    EXPECT_EQ(phones->labelAtIndex(0), std::nullopt);
    // The new identifier follows the highest one given so far. Neither the freed identifier nor
    // the shorter list affects it.
    EXPECT_EQ(*phones->addValueAndLabel("4", AB::kWorkLabel), *third + 1);
    // The list has three entries, and an index past the end gives an empty value.
    EXPECT_EQ(phones->valueAtIndex(9), Value());
}

}  // namespace
}  // namespace velora::platform::stores
