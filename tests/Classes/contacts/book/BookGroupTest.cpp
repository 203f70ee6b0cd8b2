/*
 * Puts people and groups into a device book and works on them through BookGroup, obtained either
 * from a record or from its id. One test reads the member lists, as plain ids and as 27 sections
 * with or without people who lack a phone. The other changes the name and the membership and ends
 * by removing the group.
 */
#include "Classes/contacts/book/BookGroup.h"

#include <gtest/gtest.h>

#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class BookGroupTest : public testsupport::DeviceBookFixture {};

TEST_F(BookGroupTest, MembersInSectionsWithAndWithoutPhoneNumbers) {
    RecordRef ann = addPerson({{AB::kPersonFirstNameProperty, "Ann"},
                               {AB::kPersonPhoneProperty, Value(phones({{"1", AB::kHomeLabel}}))}});
    RecordRef abe = addPerson({{AB::kPersonFirstNameProperty, "Abe"}});
    RecordRef zhang = addPerson({{AB::kPersonLastNameProperty, "张"},
                                 {AB::kPersonPhoneProperty, Value(phones({{"2", AB::kHomeLabel}}))}});
    BookGroupRef group = BookGroup::groupWithRecord(addGroup("Team", {ann, abe, zhang}));

    EXPECT_EQ(group->membersContainsSqliteWithRecordID(),
              (std::vector<ABRecordID>{ann->recordID(), abe->recordID(), zhang->recordID()}));
    SectionedContacts all = group->membersWithSorting(PersonSortOrdering::ByLastName);
    ASSERT_EQ(all.size(), 27u);
    // Abe and Ann have no last name, yet sorting by last name still files both under A, index 0,
    // with Abe first although Ann comes before him in the group.
    ASSERT_EQ(all[0].size(), 2u);
    EXPECT_EQ(all[0][0]->contactName(), "Abe");
    EXPECT_EQ(all[25].size(), 1u);
    // Abe has no phone, so section 0 falls from two people to one.
    SectionedContacts reachable = group->membersWithSortingFilterNullNumber(PersonSortOrdering::ByFirstName);
    ASSERT_EQ(reachable[0].size(), 1u);
    EXPECT_EQ(reachable[0][0]->contactName(), "Ann");
}

TEST_F(BookGroupTest, NameMembershipAndRemoval) {
    RecordRef ann = addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    RecordRef team = addGroup("Team");
    BookGroupRef group = BookGroup::groupWithRecordID(team->recordID());
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->isPerson());
    // An id that names no group gives null, not an empty group.
    EXPECT_EQ(BookGroup::groupWithRecordID(team->recordID() + 7), nullptr);
    group->setName("团队");
    EXPECT_EQ(group->name(), "团队");
    EXPECT_TRUE(group->addMember(BookContact(ann)));
    EXPECT_EQ(group->members().size(), 1u);
    EXPECT_TRUE(group->removeMember(BookContact(ann)));
    EXPECT_TRUE(group->members().empty());
    EXPECT_TRUE(group->removeSelfFromAddressBook());
    EXPECT_EQ(savedBook()->groupCount(), 0u);
    EXPECT_FALSE(BookGroup::group()->removeSelfFromAddressBook());
}

}  // namespace
}  // namespace velora::app
