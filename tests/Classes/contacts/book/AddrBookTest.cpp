/*
 * Checks the reading side of the shared address book object: its handle, the payload it builds for
 * the network, and the progress it reports. People are saved to the device book first, then a read
 * fills a string while the recorder, set as delegate, collects the progress values. The recorder
 * can also call back into the book during a read, which is how the cancel is tested. Access to the
 * book is a global status, so the test that refuses it has to grant it again before it can look at
 * what was saved.
 */
#include "Classes/contacts/book/AddrBook.h"

#include <gtest/gtest.h>

#include "Classes/contacts/book/BookContactsManager.h"
#include "Classes/contacts/ContactsHelper.h"
#include "support/app/AddrBookRecorder.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class AddrBookTest : public testsupport::DeviceBookFixture {
protected:
    std::shared_ptr<testsupport::AddrBookRecorder> recorder = std::make_shared<testsupport::AddrBookRecorder>();

    void SetUp() override {
        DeviceBookFixture::SetUp();
        addrBook.setDelegate(recorder);
    }

    // Names start again at P0 on each call, so a second call repeats names. The single save at the
    // end writes the whole group of people at once.
    void addPeople(int count) {
        auto book = addrBook.addressBook();
        for (int i = 0; i < count; ++i) {
            RecordRef person = AddressBookRecord::createPerson();
            person->setValue(AB::kPersonFirstNameProperty, "P" + std::to_string(i));
            book->addRecord(person);
        }
        ASSERT_TRUE(book->save());
    }

    std::string read() {
        std::string payload;
        addrBook.loadAddressBookForNetwork(payload);
        return payload;
    }
};

TEST_F(AddrBookTest, OneSharedInstanceWhoseHandleIsRenewed) {
    EXPECT_EQ(&AddrBook::sharedAddrBook(), &addrBook);
    // Only a weak reference is kept, so the handle expires on renewal unless something else still
    // holds it. A shared pointer here would keep the old handle alive and fail the check.
    std::weak_ptr<AddressBook> old = addrBook.addressBook();
    addrBook.allocNewAddressRef();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(addrBook.addressBook(), addrBook.addressBook());
}

// Access to the book refused: nothing to count, find or write, and a
// write-back fails instead of reporting success.
TEST_F(AddrBookTest, WithoutAccessToTheBookNothingIsFoundOrWritten) {
    RecordRef person = addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Denied);
    // The handle is renewed after the refusal, since the one opened while access was granted would
    // otherwise still be in use.
    addrBook.allocNewAddressRef();
    EXPECT_EQ(addrBook.addressBook(), nullptr);
    EXPECT_EQ(ContactsHelper::getAllPersonCount(), 0);
    EXPECT_EQ(BookContact::contactWithRecordID(person->recordID()), nullptr);
    EXPECT_TRUE(BookContactsManager::sharedBookContactsManager().getAllGroupsName().empty());
    EXPECT_EQ(addrBook.writeAddressBook("BEGIN:INFO\ndelete:1\nEND:INFO\nDelete:\nD:" +
                                        std::to_string(person->recordID()) + ":0\n"),
              std::nullopt);
    EXPECT_EQ(read(), "");
    // Access has to be back before the saved book can be read to show that the delete did not
    // happen.
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Authorized);
    EXPECT_EQ(savedBook()->personCount(), 1u);
}

TEST_F(AddrBookTest, ReadingProgressComesEveryFiftiethOfTheBook) {
    struct Case {
        int people;
        std::size_t progressCalls;
        float second;
    };
    // The step is the number of people divided by 50, rounded down. For 100 the step is 2: reports
    // at 0, 2, ... 98 make 50, and the closing 1.0 makes 51. For 149 the step is still 2, which
    // gives 75 reports and the closing one. For 49 the step is 0, and only the closing report
    // comes.
    for (const Case& c : {Case{49, 1, 0}, Case{100, 51, 0.02f}, Case{149, 76, 2.0f / 149}}) {
        SCOPED_TRACE(c.people);
        // The book keeps its people from one case to the next, so only the difference is added:
        // 49, then 51, then 49.
        addPeople(c.people - static_cast<int>(savedBook()->personCount()));
        recorder = std::make_shared<testsupport::AddrBookRecorder>();
        addrBook.setDelegate(recorder);
        read();
        auto reads = recorder->reads();
        ASSERT_EQ(reads.size(), c.progressCalls);
        EXPECT_EQ(reads.back(), 1.0f);
        if (reads.size() > 1) {
            EXPECT_EQ(reads[0], 0.0f);
            EXPECT_FLOAT_EQ(reads[1], c.second);
        }
        EXPECT_EQ(addrBook.contactNum(), c.people);
    }
}

TEST_F(AddrBookTest, AnEmptyBookSendsNothingAndNoProgress) {
    EXPECT_EQ(read(), "");
    EXPECT_TRUE(recorder->reads().empty());
}

TEST_F(AddrBookTest, ThePayloadIsEachRecordIDWithItsVCard) {
    RecordRef ann = addPerson({{AB::kPersonFirstNameProperty, "Ann"}});
    RecordRef bob = addPerson({{AB::kPersonFirstNameProperty, "Bob"}});
    const std::string vcardTail = ";;;\nEND:VCARD\n";
    EXPECT_EQ(read(), std::to_string(ann->recordID()) + ":BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;Ann" + vcardTail +
                          std::to_string(bob->recordID()) + ":BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;;;Bob" +
                          vcardTail);
}

// Larger than a batch of the reading: the same payload as the people of a
// whole handle give, each once, in order, with their groups.
TEST_F(AddrBookTest, ABookOfSeveralBatchesReadsAsAWholeHandleGivesIt) {
    addPeople(450);
    auto book = addrBook.addressBook();
    RecordRef group = AddressBookRecord::createGroup();
    group->setValue(AB::kGroupNameProperty, "Work");
    book->addRecord(group);
    const std::vector<RecordRef> people = book->copyArrayOfAllPeople();
    // Every seventh person joins the group, so the payload mixes cards with and without a group
    // line. The people come from the same handle as the group, and one save stores both.
    for (std::size_t i = 0; i < people.size(); i += 7) group->addMember(people[i]);
    ASSERT_TRUE(book->save());

    const std::string payload = read();
    GroupNamesMap names;
    auto whole = savedBook();
    const GroupMembersMap members = BookContactsManager::dicGroupsContainContactsWithAddressBook(*whole, names);
    std::string expected;
    // The expected text is built person by person from a single handle, so a person lost, repeated
    // or moved where two batches meet would show as a difference.
    for (const RecordRef& person : whole->copyArrayOfAllPeople())
        expected += std::to_string(person->recordID()) + ":" + addrBook.loadContact(*person).tovCardString_N(members, names);
    EXPECT_EQ(payload, expected);
    EXPECT_NE(payload.find("X-GID:Work"), std::string::npos);
    EXPECT_EQ(addrBook.contactNum(), 450);
}

TEST_F(AddrBookTest, ACancelBetweenTwoPeopleKeepsThoseReadBefore) {
    addPeople(100);
    // The cancel arrives with the very first report, yet the first person is still read. No
    // closing 1.0 follows a cancelled read.
    recorder->onRead = [&](float) { addrBook.cancel(true); };
    std::string payload = read();
    EXPECT_EQ(recorder->reads(), std::vector<float>{0.0f});
    // Equal first and last positions mean at most one card, since both would also be equal with
    // none. The search for P0 below rules out the empty payload.
    EXPECT_EQ(payload.find("BEGIN:VCARD"), payload.rfind("BEGIN:VCARD"));
    EXPECT_NE(payload.find("N;CHARSET=UTF-8:;;;P0;"), std::string::npos);
}

TEST_F(AddrBookTest, ReadingSetsTheSystemVersion) {
    useSystemVersion("4.3.3");
    // Only the first two numbers of the version count, so 4.3.3 reads as 4.3.
    EXPECT_FLOAT_EQ(addrBook.IOS_VERSION(), 4.3f);
    useSystemVersion("6.1");
    EXPECT_FLOAT_EQ(addrBook.IOS_VERSION(), 6.1f);
}

}  // namespace
}  // namespace velora::app
