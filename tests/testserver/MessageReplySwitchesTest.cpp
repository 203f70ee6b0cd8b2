/*
 * Checks the switches a test uses to force result codes and to hold back list replies while
 * another thread waits in them.
 */
#include "testserver/MessageReplySwitches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velora::testserver {
namespace {

TEST(MessageReplySwitchesTest, ResultCodesBelongToOneRoot) {
    MessageReplySwitches switches;
    switches.setResultCode("delCatalogMsg", 9000);
    EXPECT_EQ(switches.resultCode("delCatalogMsg"), 9000);
    EXPECT_EQ(switches.resultCode("getUniMsg"), std::nullopt);
    // An empty value removes the forced code again.
    switches.setResultCode("delCatalogMsg", std::nullopt);
    EXPECT_EQ(switches.resultCode("delCatalogMsg"), std::nullopt);
}

// A held list waits until released; the count tells a test it arrived.
TEST(MessageReplySwitchesTest, AHeldListGoesOutOnRelease) {
    MessageReplySwitches switches;
    // Holding starts before the worker does, or the worker could pass without waiting.
    switches.holdLists();
    std::atomic<bool> answered = false;
    std::thread worker([&] {
        switches.waitWhileListsHeld();
        answered = true;
    });
    while (switches.heldLists() == 0) std::this_thread::yield();
    // A count above zero shows that the worker is in the wait, so this check does not depend on
    // timing.
    EXPECT_FALSE(answered);
    // The release has to come before join, which would otherwise block for good.
    switches.releaseLists();
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(switches.heldLists(), 0);
    // Not held: no wait.
    switches.waitWhileListsHeld();
}

}  // namespace
}  // namespace velora::testserver
