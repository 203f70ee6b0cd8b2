/*
 * Exercises the manager of groups, memberships and sectioned contact lists against a real device
 * book. Setup adds people and groups through the fixture, the manager is called, and the outcome
 * is read either from the manager or from a separately opened saved book. Spaces in group names
 * need care throughout, because some calls trim the name they are given, some trim nothing, and
 * some leave padded names out. The sectioned lists come in two kinds: one shared through the
 * global data and one that the caller owns and passes in.
 */
#include "Classes/contacts/book/BookContactsManager.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

using Names = std::vector<std::string>;

class BookContactsManagerTest : public testsupport::DeviceBookFixture {
protected:
    BookContactsManager& manager = BookContactsManager::sharedBookContactsManager();

    // The phone can be left out because some lists drop people without a number.
    RecordRef person(const char* first, bool withPhone = true) {
        if (!withPhone) return addPerson({{AB::kPersonFirstNameProperty, first}});
        return addPerson({{AB::kPersonFirstNameProperty, first},
                          {AB::kPersonPhoneProperty, Value(phones({{"138", AB::kPersonPhoneMobileLabel}}))}});
    }

    Names namesOf(const std::vector<BookGroupRef>& groups) {
        Names names;
        for (const auto& group : groups) names.push_back(group->name().value_or("(none)"));
        return names;
    }
};

TEST_F(BookContactsManagerTest, GroupNamesAreTrimmedWhereTheMapsSaySo) {
    RecordRef ann = person("Ann");
    RecordRef bob = person("Bob");
    RecordRef padded = addGroup(" Work", {ann});
    RecordRef empty = addGroup("", {ann});
    addGroup(" ");
    RecordRef work = addGroup("Work", {ann, bob});

    // The four groups are " Work", an empty name, " " and "Work". This list leaves out only the
    // empty name and trims nothing, whereas groups() below also leaves out the name made of a
    // space.
    EXPECT_EQ(manager.getAllGroupsName(), (Names{" Work", " ", "Work"}));
    EXPECT_EQ(namesOf(manager.groups()), (Names{" Work", "Work"}));

    GroupNamesMap names;
    GroupMembersMap members = BookContactsManager::dicGroupsContainContactsWithAddressBook(*savedBook(), names);
    // Only groups whose own name has no padding get into the names, so " Work" and " " are missing
    // while the empty name is present.
    EXPECT_EQ(names, (GroupNamesMap{{empty->recordID(), ""}, {work->recordID(), "Work"}}));
    // The members map covers the three groups that have somebody in them, the padded one included,
    // so it can hold an id that the names map does not know.
    EXPECT_EQ(members.size(), 3u);
    EXPECT_EQ(members[work->recordID()], (std::vector<ABRecordID>{ann->recordID(), bob->recordID()}));
    // Ann is in three groups, but " Work" has no entry among the names and drops out of the match.
    EXPECT_EQ(BookContactsManager::getMatchGroupNames(ann->recordID(), members, names), (Names{"", "Work"}));
    EXPECT_TRUE(BookContactsManager::getMatchGroupNames(person("Cy")->recordID(), members, names).empty());

    // The name searched for is trimmed before it is compared, so this finds "Work" and not "
    // Work".
    EXPECT_EQ(manager.findGroupWitName("  Work\t"), work->recordID());
    EXPECT_EQ(manager.findGroupWitName("Nobody"), AB::kInvalidRecordID);
    EXPECT_EQ(manager.dicGroupNameWithRecordID(ann->recordID()), (std::set<std::string>{" Work", "Work"}));
    EXPECT_EQ(manager.groupNameWithRecordID(bob->recordID()), (Names{"Work"}));
    (void)padded;
}

TEST_F(BookContactsManagerTest, AGroupWhoseOwnNameIsPaddedIsFoundByNoName) {
    addGroup(" Work");
    // The search text is trimmed to "Work" but the stored name is not, so even the exact stored
    // name finds nothing.
    EXPECT_EQ(manager.findGroupWitName(" Work"), AB::kInvalidRecordID);
    EXPECT_EQ(manager.findGroupWitName("Work"), AB::kInvalidRecordID);
}

TEST_F(BookContactsManagerTest, EmptyNamedGroupsAreRemovedAfterADownload) {
    RecordRef ann = person("Ann");
    addGroup("Empty");
    addGroup(" ");
    addGroup("Team", {ann});
    EXPECT_TRUE(manager.deleteNullGroup());
    auto book = savedBook();
    Names left;
    for (const RecordRef& group : book->copyArrayOfAllGroups()) left.push_back(*group->copyCompositeName());
    // Removal goes by members, not by name: "Empty" has nobody and goes, Team has Ann and stays.
    // The group named with a space has nobody either but is kept.
    EXPECT_EQ(left, (Names{" ", "Team"}));
}

TEST_F(BookContactsManagerTest, CountsAndMemberships) {
    RecordRef ann = person("Ann");
    RecordRef team = addGroup("Team", {ann});
    RecordRef other = addGroup("Other");
    // With id 0 the count is that of the one person in the book, while an id that no group has
    // gives 0.
    EXPECT_EQ(manager.personCountInGroup(0), 1);
    EXPECT_EQ(manager.personCountInGroup(team->recordID()), 1);
    EXPECT_EQ(manager.personCountInGroup(team->recordID() + 100), 0);
    EXPECT_TRUE(manager.contactsMatchingNameInGroupWithID(team->recordID(), ann->recordID()));
    EXPECT_FALSE(manager.contactsMatchingNameInGroupWithID(other->recordID(), ann->recordID()));

    // Ann joins the group here even though the call returns false, so its result does not tell
    // whether the membership was made.
    EXPECT_FALSE(manager.download_AddContactWithID(ann, other->recordID()));
    EXPECT_TRUE(manager.contactsMatchingNameInGroupWithID(other->recordID(), ann->recordID()));
    EXPECT_FALSE(manager.removeContactFromGroupArray({}, ann->recordID()));
    // A name that matches no group is passed over and does not make the call fail; an empty list
    // does.
    EXPECT_TRUE(manager.removeContactFromGroupArray({"Team", "Missing"}, ann->recordID()));
    EXPECT_EQ(groupsOf(*savedBook(), ann->recordID()), (Names{"Other"}));
}

TEST_F(BookContactsManagerTest, GroupsAreAddedByName) {
    EXPECT_TRUE(manager.download_AddGroupwithName(" New "));
    EXPECT_TRUE(manager.addGroupwithName(" Trimmed\t"));
    // The download call keeps the name as it was sent, spaces included, and the other call trims
    // it.
    EXPECT_EQ(manager.getAllGroupsName(), (Names{" New ", "Trimmed"}));
    EXPECT_EQ(savedBook()->groupCount(), 2u);
}

TEST_F(BookContactsManagerTest, OperationsNoScreenUsesYet) {
    RecordRef ann = person("Ann");
    RecordRef bob = person("Bob", false);
    RecordRef team = addGroup("Team");
    BookGroup teamGroup(team);

    EXPECT_TRUE(manager.addContactWithID(ann->recordID(), team->recordID()));
    // Adding a member a second time is reported as false.
    EXPECT_FALSE(manager.addContactWithID(ann->recordID(), team->recordID()));
    EXPECT_TRUE(manager.addContactWithContacts({bob->recordID()}, team->recordID()));
    EXPECT_EQ(manager.personCountInGroup(team->recordID()), 2);
    EXPECT_TRUE(manager.cancelGroupWithContactID(team->recordID(), bob->recordID()));
    EXPECT_FALSE(manager.cancelGroupWithContactID(team->recordID() + 50, bob->recordID()));
    // Bob has already left the group two steps earlier, and taking him out again still counts as
    // success. Only the unknown group above fails.
    EXPECT_TRUE(manager.cancelGroupWithContact(teamGroup, BookContact(bob)));
    EXPECT_TRUE(manager.contactsMatchingNameInGroup(teamGroup, BookContact(ann)));

    auto choices = manager.groupsNameWithPerson(ann->recordID());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[team->recordID()].isSelected);
    choices[team->recordID()].isSelected = false;
    // The choices are keyed by group id, and clearing the selection of a group takes the person
    // out of it.
    manager.updatesGroup(choices, ann->recordID());
    EXPECT_EQ(manager.personCountInGroup(team->recordID()), 0);

    EXPECT_TRUE(manager.updateGroup(teamGroup, " Renamed "));
    EXPECT_EQ(manager.getAllGroupsName(), (Names{"Renamed"}));
    EXPECT_TRUE(manager.deleteGroup(teamGroup));
    // A group without a name is added so that the call that deletes all groups has something left
    // to delete.
    EXPECT_TRUE(manager.addGroup(*BookGroup::group()));
    EXPECT_TRUE(manager.deleteAllGroups());
    EXPECT_EQ(savedBook()->groupCount(), 0u);

    auto entry = BookContactsManager::convertToContactPeople(BookContact(ann));
    EXPECT_EQ(entry->Name, "Ann");
    EXPECT_EQ(entry->LocalID, ann->recordID());
    EXPECT_EQ(entry->cellsArray, (std::vector<std::string>{"138"}));
    // A person without phones has no list of numbers at all, not an empty one.
    EXPECT_EQ(BookContactsManager::convertToContactPeople(BookContact(bob))->cellsArray, std::nullopt);
    EXPECT_EQ(BookContactsManager::convertToContactPeopleForArray(manager.contacts()).size(), 2u);
    // The comparison ignores case. The text being searched comes first and the search term second.
    EXPECT_TRUE(BookContactsManager::searchResult("Zhang San", "zhang"));
    EXPECT_FALSE(BookContactsManager::searchResult("Zhang", "zhangsan"));

    BookContactRef fresh = BookContact::contact();
    fresh->setFirstname("Cy");
    EXPECT_TRUE(manager.addContact(*fresh));
    // Nobody has the id 9999, and the call still succeeds. Bob and Cy are left.
    EXPECT_TRUE(manager.deleteContacts({ann->recordID(), 9999}));
    EXPECT_EQ(savedBook()->personCount(), 2u);
    EXPECT_TRUE(BookContactsManager::deleteAllContacts());
    EXPECT_EQ(savedBook()->personCount(), 0u);
}

TEST_F(BookContactsManagerTest, SectionedListsOfTheBookAndOfTheSharedList) {
    RecordRef zeng = person("曾小贤");
    RecordRef bob = person("Bob", false);
    RecordRef ann = person("Ann");
    addGroup("Team", {zeng});

    SectionedContacts all = BookContactsManager::contactsTest();
    ASSERT_EQ(all.size(), 27u);
    // Sections run from A at 0 to Z at 25, with one more after them. The character 曾 is read zeng
    // as a surname, so this person belongs under Z, and Bob is under B at 1.
    EXPECT_EQ(all[25].size(), 1u);
    EXPECT_EQ(all[1].size(), 1u);

    int refreshes = 0;
    // The callback refers to a local counter, so the observer has to be removed before the test
    // ends.
    NotificationCenter::defaultCenter().addObserver(this, BookContactsManager::kRefreshAllContactsInGroup, nullptr,
                                                    [&](const auto&) { ++refreshes; });
    EXPECT_EQ(manager.searchContact(std::string("Ann")), 0);
    for (const RecordRef& record : {zeng, bob, ann}) manager.addNewPersonToAllContacts(BookContact::contactWithRecord(record), true);
    manager.replacePersonToAllContacts(BookContact::contactWithRecord(ann), false);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Three adds pass true and the replace passes false, so the flag decides whether a refresh is
    // announced.
    EXPECT_EQ(refreshes, 3);
    // Replacing Ann puts her entry in the place of the old one, and the section does not grow to
    // two.
    EXPECT_EQ(GlobalDataManager::AllContacts()->at(0).size(), 1u);

    EXPECT_EQ(manager.searchContact(std::nullopt), 0);
    EXPECT_EQ(manager.searchContact(std::string("Ann")), 0);
    // Once the list is filled, a name that is not in it gives -1. A result of 0 alone does not
    // prove a match, because a search without a name gives it too.
    EXPECT_EQ(manager.searchContact(std::string("Aa")), -1);

    SectionedContacts loose = manager.contactsWithNoGroup();
    // Zeng is in Team and so is missing from this list, which leaves Ann under A and Bob under B.
    // The filtered list further down also loses Bob, who has no phone.
    EXPECT_EQ(loose[0].size(), 1u);
    EXPECT_EQ(loose[1].size(), 1u);
    EXPECT_TRUE(loose[25].empty());
    SectionedContacts withPhones = manager.contactsWithNoGroupWithFilterNullNumber();
    EXPECT_EQ(withPhones[0].size(), 1u);
    EXPECT_TRUE(withPhones[1].empty());

    manager.deletePersonToAllContacts(BookContact(ann));
    EXPECT_TRUE(GlobalDataManager::AllContacts()->at(0).empty());
    SectionedContacts mine;
    // These variants work on the list passed in. It starts with no sections and has all 27 after
    // the calls.
    BookContactsManager::addNewPersonToAllContacts1(BookContact::contactWithRecord(bob), true, mine);
    BookContactsManager::replacePersonToAllContacts1(BookContact::contactWithRecord(bob), true, mine);
    EXPECT_EQ(mine.size(), 27u);
    EXPECT_EQ(mine[1].size(), 1u);
    BookContactsManager::deletePersonToAllContacts1(BookContact(bob), mine);
    EXPECT_TRUE(mine[1].empty());
}

}  // namespace
}  // namespace velora::app
