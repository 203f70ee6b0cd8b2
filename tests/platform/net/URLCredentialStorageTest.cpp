/*
 * Checks a store that keeps one default credential for each protection space: permanent ones in a
 * file, session ones only in the memory of the storage object. Most tests save through the
 * fixture's storage and then open a second one on the same path, which can know only what reached
 * the file, as a later process would. The last test kills a writer again and again and expects a
 * readable store with a matching user and password each time.
 */
#include "platform/net/URLCredentialStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/system/KilledWriter.h"
#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform::net;
using namespace velora::testsupport;

namespace {

const URLProtectionSpace kServer = URLProtectionSpace::server("files.example.com", 443, "https", "Storage");

URLCredential permanent(const std::string& user, const std::string& password) {
    return URLCredential(user, password, URLCredential::kPersistencePermanent);
}

class URLCredentialStorageTest : public ::testing::Test {
protected:
    TempDirectory folder;
    // Members are built in the order they are declared: the path needs the folder, and the storage
    // needs the path.
    std::string storePath = folder / URLCredentialStorage::kStoreFileName;
    URLCredentialStorage storage{storePath};
};

}  // namespace

TEST_F(URLCredentialStorageTest, PermanentCredentialOutlivesTheProcessInAFileOnlyTheUserMayRead) {
    ASSERT_TRUE(storage.setDefaultCredential(permanent("ann", "s3cret"), kServer));

    struct stat info;
    ASSERT_EQ(stat(storePath.c_str(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    URLCredentialStorage later(storePath);
    // Host and protocol are given in another case than at saving and must still match.
    auto found = later.defaultCredential(URLProtectionSpace::server("FILES.example.com", 443, "HTTPS", "Storage"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->user(), "ann");
    EXPECT_EQ(found->password(), "s3cret");
}

TEST_F(URLCredentialStorageTest, SessionCredentialStaysInMemoryAndNoneIsNotKept) {
    storage.setDefaultCredential(URLCredential("bob", "pw", URLCredential::kPersistenceForSession), kServer);
    EXPECT_EQ(storage.defaultCredential(kServer)->user(), "bob");
    EXPECT_FALSE(URLCredentialStorage(storePath).defaultCredential(kServer));

    // The new credential is not kept, but it still ends bob's: the space is left with no default.
    storage.setDefaultCredential(URLCredential("carl", "pw", URLCredential::kPersistenceNone), kServer);
    EXPECT_FALSE(storage.defaultCredential(kServer));
}

TEST_F(URLCredentialStorageTest, EachSpaceHasOneDefaultThatANewOneReplaces) {
    URLProtectionSpace otherPort = URLProtectionSpace::server("files.example.com", 8443, "https", "Storage");
    URLProtectionSpace otherRealm = URLProtectionSpace::server("files.example.com", 443, "https", "Admin");
    // Same host, port and realm as kServer, yet a proxy is a space of its own.
    URLProtectionSpace proxy = URLProtectionSpace::proxy("files.example.com", 443, URLProtectionSpace::kProxyTypeHTTP,
                                                         "Storage");
    storage.setDefaultCredential(permanent("ann", "one"), kServer);
    // Same space as the line before, so dan takes ann's place.
    storage.setDefaultCredential(permanent("dan", "two"), kServer);
    storage.setDefaultCredential(permanent("eve", "three"), otherPort);

    EXPECT_EQ(storage.defaultCredential(kServer), permanent("dan", "two"));
    EXPECT_EQ(storage.defaultCredential(otherPort), permanent("eve", "three"));
    EXPECT_FALSE(storage.defaultCredential(otherRealm));
    EXPECT_FALSE(storage.defaultCredential(proxy));
}

TEST_F(URLCredentialStorageTest, RemovingTakesOnlyThatUsersCredentialOfThatSpace) {
    URLProtectionSpace other = URLProtectionSpace::server("other.example.com", 443, "https", "Storage");
    storage.setDefaultCredential(permanent("ann", "pw"), kServer);
    storage.setDefaultCredential(permanent("ann", "pw"), other);

    // Removing a user the space does not hold succeeds and leaves ann's credential there.
    EXPECT_TRUE(storage.removeCredential(permanent("zed", "pw"), kServer));
    EXPECT_TRUE(storage.defaultCredential(kServer));
    EXPECT_TRUE(storage.removeCredential(permanent("ann", "pw"), kServer));
    // Asked of new storages, so the removal must have reached the file and spared the other space.
    EXPECT_FALSE(URLCredentialStorage(storePath).defaultCredential(kServer));
    EXPECT_TRUE(URLCredentialStorage(storePath).defaultCredential(other));
}

TEST_F(URLCredentialStorageTest, DamagedStoreFileCountsAsEmptyAndIsReplacedOnTheNextSave) {
    // The elements are never closed, so this does not parse as a property list.
    std::ofstream(storePath) << "<plist><dict>";
    EXPECT_FALSE(storage.defaultCredential(kServer));
    ASSERT_TRUE(storage.setDefaultCredential(permanent("ann", "pw"), kServer));
    EXPECT_EQ(URLCredentialStorage(storePath).defaultCredential(kServer), permanent("ann", "pw"));
}

TEST_F(URLCredentialStorageTest, AKilledWriterLeavesTheOldOrTheNewCredentialAndNoTemporaryFile) {
    // The round number ties user and password together: round 7 saves user-7 with secret-7, so a
    // mix of two rounds would show.
    auto credentialOf = [](int round) { return permanent("user-" + std::to_string(round), "secret-" + std::to_string(round)); };
    // Saved before any kill, so there is a credential to find even if a writer dies before
    // finishing its first save.
    ASSERT_TRUE(storage.setDefaultCredential(credentialOf(0), kServer));
    for (int kill = 0; kill < 20; ++kill) {
        KilledWriter::killWhileWriting(
            [&](int round) {
                // Enough other spaces to make each write take a while.
                for (int other = 0; other < 50; ++other) {
                    storage.setDefaultCredential(credentialOf(round),
                                                 URLProtectionSpace::server("h" + std::to_string(other), 443, "https", ""));
                }
                storage.setDefaultCredential(credentialOf(round), kServer);
            },
            std::chrono::milliseconds(30));
        // Looked at before the store is reopened, because a lookup is expected to clear such files
        // away. Until then they may hold passwords, so group and others must have no access.
        for (const std::string& leftover : KilledWriter::temporaryFilesOf(storePath)) {
            EXPECT_EQ(ScopedUmask::permissionsOf(leftover) & 077, 0u) << leftover;
        }
        URLCredentialStorage reopened(storePath);
        const auto found = reopened.defaultCredential(kServer);
        EXPECT_TRUE(KilledWriter::temporaryFilesOf(storePath).empty());
        ASSERT_TRUE(found) << "after kill " << kill;
        // Cuts the number off the user name and builds the password that belongs to it: user-7
        // must come with secret-7.
        EXPECT_EQ(found->password(), "secret-" + found->user().substr(std::string("user-").size()));
    }
}
