/*
 * Runs one exclusion test against both lock types, asking from a second thread whether a held lock
 * turns it away, and checks apart that the recursive one counts its holder's takes.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "platform/foundation/Lock.h"
#include "platform/foundation/RecursiveLock.h"

using namespace velora::platform;

namespace {

// Needs a thread of its own, since a recursive lock would let its holder in again; a take that
// succeeds is undone at once.
template <typename L>
bool tryLockFromAnotherThread(L& lock) {
    return std::async(std::launch::async, [&] {
        if (!lock.tryLock()) return false;
        lock.unlock();
        return true;
    }).get();
}

template <typename L>
class LockTest : public ::testing::Test {};
using LockTypes = ::testing::Types<Lock, RecursiveLock>;
TYPED_TEST_SUITE(LockTest, LockTypes);

}  // namespace

TYPED_TEST(LockTest, TryLockFailsWhileAnotherThreadHoldsIt) {
    TypeParam lock;
    {
        std::lock_guard held(lock);
        EXPECT_FALSE(tryLockFromAnotherThread(lock));
    }
    EXPECT_TRUE(tryLockFromAnotherThread(lock));
}

TEST(RecursiveLockTest, HolderMayTakeItAgainAndReleasesItWithTheLastUnlock) {
    RecursiveLock lock;
    lock.lock();
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
    EXPECT_FALSE(tryLockFromAnotherThread(lock));
    lock.unlock();
    EXPECT_TRUE(tryLockFromAnotherThread(lock));
}
