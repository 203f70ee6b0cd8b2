/*
 * Checks the session object that the application shares: how it is first created, what it holds
 * before anything is set, whether lists are kept by reference, and whether the backup fields stand
 * up to several threads. Apart from the first-use test, the tests build their own local object, so
 * they leave the shared one untouched.
 */
#include "Classes/session/core/AppContextManagement.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace velora::app {
namespace {

// First use happens once a process, and another test may have made it: the
// check runs in a process of its own (the threadsafe style starts the program
// again for this test alone).
TEST(AppContextManagementTest, FirstUseCreatesOneObjectAndArmsTheSettingsBar) {
    // The style is a setting of the whole test program, so it is saved here and put back for the
    // death tests that follow.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code names the failed step: 1 for wrong flags after first use, 2 for a second
    // object, 3 for a later use that set the flag again.
    EXPECT_EXIT(
        {
            settingSpaceAnimateFlag = false;
            AppContextManagement& first = AppContextManagement::shareAppContextManagement();
            if (!settingSpaceAnimateFlag || rootSpaceAnimateFlag) ::_exit(1);
            settingSpaceAnimateFlag = false;
            if (&first != &AppContextManagement::shareAppContextManagement()) ::_exit(2);
            ::_exit(settingSpaceAnimateFlag ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(AppContextManagementTest, StartsWithNullTextsSoNoFlagMatches) {
    AppContextManagement session;
    EXPECT_EQ(session.online(), std::nullopt);
    EXPECT_EQ(session.guestUser(), std::nullopt);
    EXPECT_EQ(session.userID(), std::nullopt);
    EXPECT_EQ(session.EBookeCatalogID(), std::nullopt);
    EXPECT_EQ(session.cachPicArray(), nullptr);
    EXPECT_EQ(session.loginWay(), 0);
    EXPECT_FALSE(session.isLogoff());
    // A null optional equals neither "0" nor "1", so code that compares with either text takes
    // neither branch until a value is set.
    EXPECT_NE(session.online(), OptionalText("0"));
    EXPECT_NE(session.online(), OptionalText("1"));
}

TEST(AppContextManagementTest, ListsAreSharedWithTheirAssigner) {
    AppContextManagement session;
    auto list = std::make_shared<Array>();
    session.setCachPicArray(list);
    // The push comes after the assignment, so the session sees it only if it holds the same array
    // and not a copy.
    list->push(Value("a.jpg"));
    ASSERT_EQ(session.cachPicArray(), list);
    EXPECT_EQ(session.cachPicArray()->size(), 1u);
}

TEST(AppContextManagementTest, BackupFieldsTakeWritesFromWorkerThreads) {
    AppContextManagement session;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&session, i] {
            for (int n = 0; n < 1000; ++n) {
                session.setBackupingNum(n);
                session.setIsBackupWorkingFlag(n % 2 == 0);
                session.setSystemPathOfPhotoBackuping("assets-library://asset/" + std::to_string(i));
            }
        });
    }
    // These reads overlap the writes on purpose. Their results depend on timing and are dropped.
    for (int n = 0; n < 1000; ++n) {
        (void)session.backupingNum();
        (void)session.systemPathOfPhotoBackuping();
    }
    for (std::thread& worker : workers) worker.join();
    // Each worker ends with n = 999, so whichever finishes last leaves 999 and, as that is odd, a
    // false flag. The path depends on the winner, so only its prefix is checked.
    EXPECT_EQ(session.backupingNum(), 999);
    EXPECT_FALSE(session.isBackupWorkingFlag());
    EXPECT_EQ(session.systemPathOfPhotoBackuping()->rfind("assets-library://asset/", 0), 0u);
}

}  // namespace
}  // namespace velora::app
