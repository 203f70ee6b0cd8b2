/*
 * These tests pin down the session object: what it holds before anything is set, how lists are
 * shared with it, and that its backup fields can be written and read from several threads. One
 * test goes through the shared instance, because creating that instance has a side effect on a
 * global flag. The others build their own object, so nothing they set reaches another test.
 */
#include "Classes/session/AppContextManagement.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velora::app {
namespace {

TEST(AppContextManagementTest, FirstUseCreatesOneObjectAndArmsTheSettingsBar) {
    settingSpaceAnimateFlag = false;
    // The flag rises only when this call creates the object, so no earlier code in the process may
    // have asked for it.
    AppContextManagement& first = AppContextManagement::shareAppContextManagement();
    EXPECT_TRUE(settingSpaceAnimateFlag);
    EXPECT_FALSE(rootSpaceAnimateFlag);
    settingSpaceAnimateFlag = false;
    EXPECT_EQ(&first, &AppContextManagement::shareAppContextManagement());
    EXPECT_FALSE(settingSpaceAnimateFlag);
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
    // An unset text equals neither "0" nor "1", so a comparison with either value fails until one
    // is assigned.
    EXPECT_NE(session.online(), OptionalText("0"));
    EXPECT_NE(session.online(), OptionalText("1"));
}

TEST(AppContextManagementTest, ListsAreSharedWithTheirAssigner) {
    AppContextManagement session;
    auto list = std::make_shared<Array>();
    session.setCachPicArray(list);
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
    for (int n = 0; n < 1000; ++n) {
        (void)session.backupingNum();
        (void)session.systemPathOfPhotoBackuping();
    }
    for (std::thread& worker : workers) worker.join();
    // Every worker writes 999 last, and 999 is odd, so both results are fixed whatever the
    // interleaving. The path may end in 0 to 3, so only its prefix is checked.
    EXPECT_EQ(session.backupingNum(), 999);
    EXPECT_FALSE(session.isBackupWorkingFlag());
    EXPECT_EQ(session.systemPathOfPhotoBackuping()->rfind("assets-library://asset/", 0), 0u);
}

}  // namespace
}  // namespace velora::app
