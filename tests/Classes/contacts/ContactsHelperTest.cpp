#include "Classes/contacts/ContactsHelper.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "Classes/contacts/book/GlobalDataManager.h"
#include "support/app/DeviceBookFixture.h"

namespace velora::app {
namespace {

class ContactsHelperTest : public testsupport::DeviceBookFixture {};

// Whether the thread sleeps in a futex wait, as one blocked on a mutex does.
bool waitsOnALock(pid_t thread) {
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return call >> number && number == SYS_futex;
}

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
    const pid_t counter = gettid();
    std::thread releaser([&] {
        // Once the count waits on the bracket, or has wrongly gone past it.
        while (!counted && !waitsOnALock(counter)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
