#include "Classes/contacts/ContactsHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "Classes/contacts/GlobalDataManager.h"
#include "support/DeviceBookFixture.h"

namespace velora::app {
namespace {

class ContactsHelperTest : public testsupport::DeviceBookFixture {};

TEST_F(ContactsHelperTest, CountsThePeopleOfTheSharedBook) {
    EXPECT_EQ(ContactsHelper::getAllPersonCount(), 0);
    addPerson({{AB::kPersonFirstNameProperty, "A"}});
    EXPECT_EQ(ContactsHelper::getAllPersonCount(), 1);
}

// While the writing thread holds the address-book bracket, the main
// thread's count waits for it, and then sees what the writer added.
TEST_F(ContactsHelperTest, TheCountWaitsForTheWritingThreadsBracket) {
    std::promise<void> held;
    std::promise<void> release;
    std::atomic<bool> counted{false};
    std::thread writer([&] {
        ContactBracket::Scope bracket(GlobalDataManager::addressbookCondition());
        held.set_value();
        release.get_future().wait();
        EXPECT_FALSE(counted) << "the count ran while the writer held the bracket";
        addrBook.addressBook()->addRecord(AddressBookRecord::createPerson());
    });
    held.get_future().wait();
    std::thread releaser([&] {
        // Real time on purpose: the count must still be waiting after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    int count = ContactsHelper::getAllPersonCount();
    counted = true;
    writer.join();
    releaser.join();
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace velora::app
