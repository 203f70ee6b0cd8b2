/*
 * Checks how a shared byte budget admits downloads, each reserving a full share until its real
 * length is known. The tests ask for six numbered downloads at most, shrink or release what they
 * hold, and follow the order in which waiting ones are let in. Room given back is handed on later
 * by the main run loop, so tests turn it before looking at who was admitted.
 */
#include "Classes/photos/webimages/CiImageDownloadBudget.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "platform/foundation/RunLoop.h"

using namespace velora::app;

namespace {

constexpr std::size_t kShare = 100;

// Three downloads' shares fit; the rest wait in line.
class CiImageDownloadBudgetTest : public ::testing::Test {
protected:
    CiImageDownloadBudget budget{3 * kShare, kShare};
    // What each download holds, in bytes; the budget writes these amounts itself, and they are
    // handed back to it to resize or release.
    std::array<std::size_t, 6> held{};
    std::vector<int> admitted;

    // A result of 0 means admitted within the call; another value is the place in line, needed to
    // leave it. The callback notes its number first and then says whether the share is taken, so a
    // download that declines still appears in the list.
    CiImageDownloadBudget::Ticket ask(int download, bool takes = true) {
        return budget.admit(held[static_cast<std::size_t>(download)], [this, download, takes] {
            admitted.push_back(download);
            return takes;
        });
    }
    void runUntilAdmitted(std::size_t count) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return admitted.size() == count; }, std::chrono::seconds(10)));
    }
};

TEST_F(CiImageDownloadBudgetTest, DownloadsPastTheCapacityWaitAndAreAdmittedInOrderAsSharesComeBack) {
    for (int download = 0; download < 3; ++download) EXPECT_EQ(ask(download), 0u);
    EXPECT_EQ(admitted, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(ask(3), 0u);
    EXPECT_NE(ask(4), 0u);
    EXPECT_EQ(budget.waiting(), 2u);
    EXPECT_EQ(budget.inUse(), 3 * kShare);

    // A declared length gives back what the share leaves over: room for one.
    budget.resize(held[0], 20);
    budget.resize(held[1], 30);
    runUntilAdmitted(4);
    EXPECT_EQ(admitted.back(), 3);
    // With 20 + 30 + 100 in use, 150 of 300 were free: download 3 took 100, and the 50 left is too
    // little for download 4.
    EXPECT_EQ(budget.inUse(), 20 + 30 + 2 * kShare);
    EXPECT_EQ(budget.waiting(), 1u);

    budget.release(held[2]);
    runUntilAdmitted(5);
    EXPECT_EQ(admitted.back(), 4);
    EXPECT_EQ(budget.peakUse(), 3 * kShare);
}

// A share given back is the first waiting download's, even before the main
// loop admits it: a download asking meanwhile queues behind, not ahead.
TEST_F(CiImageDownloadBudgetTest, ADownloadAskingWhileOthersWaitQueuesBehindThemThoughAShareIsFree) {
    for (int download = 0; download < 4; ++download) ask(download);
    budget.release(held[0]);
    EXPECT_NE(ask(4), 0u) << "admitted past the one waiting";
    EXPECT_EQ(held[4], 0u);
    runUntilAdmitted(4);
    EXPECT_EQ(admitted.back(), 3);
    EXPECT_EQ(budget.waiting(), 1u);
    EXPECT_EQ(budget.inUse(), 3 * kShare);
}

TEST_F(CiImageDownloadBudgetTest, MoreThanAShareOrTheRoomLeftIsRefused) {
    for (int download = 0; download < 3; ++download) {
        ask(download);
        budget.resize(held[static_cast<std::size_t>(download)], 10);
    }
    EXPECT_FALSE(budget.resize(held[0], kShare + 1)) << "past its share";
    ask(3);
    ask(4);
    EXPECT_EQ(budget.inUse(), 30 + 2 * kShare);
    // 230 are in use, and growing from 10 to 100 would make 320 of 300. The refusal leaves the 10
    // as it was, while 80 lands exactly on 300.
    EXPECT_FALSE(budget.resize(held[0], kShare)) << "past the capacity";
    EXPECT_EQ(held[0], 10u);
    EXPECT_TRUE(budget.resize(held[0], 80));
    EXPECT_EQ(budget.inUse(), 3 * kShare);
}

TEST_F(CiImageDownloadBudgetTest, ADownloadThatLeavesTheLineOrIsGoneGivesItsPlaceToTheNext) {
    for (int download = 0; download < 3; ++download) ask(download);
    const auto leaving = ask(3);
    // Will decline when its turn comes, so the one share released below passes over it to download
    // 5.
    ask(4, false);
    ask(5);
    budget.leaveLine(leaving);
    budget.release(held[0]);
    runUntilAdmitted(5);
    EXPECT_EQ(admitted, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(held[4], 0u) << "one gone meanwhile takes nothing";
    EXPECT_EQ(held[5], kShare);
    EXPECT_EQ(budget.waiting(), 0u);
}

}  // namespace
