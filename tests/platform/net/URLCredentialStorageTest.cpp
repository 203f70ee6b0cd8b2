#include "platform/net/URLCredentialStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDirectory.h"

namespace {

TEST(URLCredentialStorageTest, CredentialsOutliveTheStoreInAFileOnlyTheUserReads) {
    TempDirectory folder;
    const std::string path = folder / "Credentials.plist";
    URLCredentialStorage::ProtectionSpace server{"files.test", 443, "https", "Staff", false};
    URLCredentialStorage::ProtectionSpace proxy{"files.test", 443, "", "Staff", true};
    {
        URLCredentialStorage store(path);
        store.setDefaultCredential({"ann", "first"}, server);
        store.setDefaultCredential({"ann", "second"}, server);
        store.setDefaultCredential({"gate", "keeper"}, proxy);
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    URLCredentialStorage reopened(path);
    auto saved = reopened.defaultCredential(server);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, "second");
    EXPECT_EQ(reopened.defaultCredential(proxy)->user, "gate");
    EXPECT_FALSE(reopened.defaultCredential({"files.test", 443, "https", "Other", false}));
    EXPECT_FALSE(reopened.defaultCredential({"files.test", 80, "https", "Staff", false}));

    reopened.removeDefaultCredential(server);
    EXPECT_FALSE(URLCredentialStorage(path).defaultCredential(server));
    EXPECT_TRUE(URLCredentialStorage(path).defaultCredential(proxy));
}

}  // namespace
