/*
 * Exercises a lock that one thread may enter repeatedly while others wait, and the process-wide
 * slots of GlobalDataManager through which such locks, their counts and some shared flags are
 * reached. A Scope opens a bracket when built and closes it when destroyed, so the nested blocks
 * decide when a count falls.
 */
#include "Classes/contacts/book/ContactBracket.h"

#include <gtest/gtest.h>

#include <future>

#include "Classes/contacts/book/GlobalDataManager.h"

namespace velora::app {
namespace {

TEST(ContactBracketTest, BracketsNestOnOneThreadAndCountThemselves) {
    ContactBracket& bracket = GlobalDataManager::addressbookCondition();
    {
        ContactBracket::Scope outer(bracket);
        EXPECT_EQ(GlobalDataManager::AddressBookCount(), 1);
        {
            ContactBracket::Scope inner(bracket);
            EXPECT_EQ(GlobalDataManager::AddressBookCount(), 2);
        }
        EXPECT_EQ(GlobalDataManager::AddressBookCount(), 1);
    }
    EXPECT_EQ(GlobalDataManager::AddressBookCount(), 0);
}

TEST(ContactBracketTest, AnotherThreadGetsInOnlyOnceEveryBracketIsClosed) {
    ContactBracket& bracket = GlobalDataManager::ContactsPeopleCondition();
    std::promise<void> outerClosed;
    // Declared outside the block because the destructor of a std::async future waits for its task.
    // Inside, it would be destroyed before the two scopes, while they still hold the bracket, and
    // the test would hang.
    std::future<void> entered;
    {
        ContactBracket::Scope outer(bracket);
        ContactBracket::Scope inner(bracket);
        entered = std::async(std::launch::async, [&] { ContactBracket::Scope other(bracket); });
        EXPECT_EQ(entered.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    }
    entered.get();
    EXPECT_EQ(GlobalDataManager::IsCPpass(), 0);
}

TEST(GlobalDataManagerTest, SlotsStartAsTheModuleExpects) {
    EXPECT_TRUE(GlobalDataManager::IsFrontNow());
    EXPECT_TRUE(GlobalDataManager::StopAddData());
    EXPECT_FALSE(GlobalDataManager::StopWriteFlag());
    EXPECT_EQ(GlobalDataManager::ContactsPeople(), nullptr);
    auto owner = std::make_shared<Owner>("13800138000", "s", "u");
    GlobalDataManager::setGlobal_owner(owner);
    EXPECT_EQ(GlobalDataManager::Global_owner()->_742userid, "u");
    GlobalDataManager::setGlobal_owner(nullptr);
    // The slot is shared by the whole process, so the check is relative to the value found.
    float runs = GlobalDataManager::Global_threadCount();
    GlobalDataManager::setGlobal_threadCount(runs + 1);
    EXPECT_EQ(GlobalDataManager::Global_threadCount(), runs + 1);
}

}  // namespace
}  // namespace velora::app
