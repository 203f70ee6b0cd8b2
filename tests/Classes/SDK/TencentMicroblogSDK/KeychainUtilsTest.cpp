/*
 * Checks that KeychainUtils stores, reads and deletes texts in the keychain and reports failures
 * through its error argument. The simple cases come first, then items that can no longer be read,
 * and last a writer process killed in the middle of its work. The keychain's file lies below the
 * data directory, so the fixture gives each test a fresh one. Some steps go to Keychain directly,
 * to change or inspect an item behind the helper's back.
 */
#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/Keychain.h"
#include "platform/stores/KeychainKey.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

using stores::Keychain;

constexpr const char* kService = "TC_846201937_WeiBoServiceName";
const char* const kUsers[] = {"WeiBoAccessToken", "WeiBoOpenId",       "WeiBoOpenKey",
                              "WeiBoExpireTime",  "WeiBoRefreshToken", "WeiBoName"};

// Class, service and account together pick out one item; the same dictionary serves as a query and
// as the base of a new item.
Dict item(const std::string& user) {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, kService},
                {Keychain::kAttrAccount, user}};
}

// Reads one attribute of the stored item, which KeychainUtils has no part in. The status is
// dropped, as the callers compare the value itself.
Value attribute(const std::string& user, const char* key) {
    Dict query = item(user);
    query.set(Keychain::kReturnAttributes, true);
    Value found;
    Keychain::defaultKeychain().copyMatching(query, &found);
    return found[key];
}

class KeychainUtilsTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    // Starts out set, so a test can tell that a call cleared it from a call that left it alone.
    ErrorRef error = std::make_shared<Error>("stale", 1);

    void SetUp() override { Paths::setDataDirectory(folder.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }

    long code() const { return error ? error->code() : 0; }
};

TEST_F(KeychainUtilsTest, StoreReadDeleteWithTheirAnswers) {
    EXPECT_FALSE(KeychainUtils::getPasswordForUsername("WeiBoName", kService, &error));
    EXPECT_FALSE(error) << "a missing item is no error";

    EXPECT_TRUE(KeychainUtils::storeUsername("WeiBoName", "云用户", kService, true, &error));
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("WeiBoName", kService), "云用户");
    EXPECT_EQ(attribute("WeiBoName", Keychain::kAttrLabel), Value(kService));

    // With updating off, an existing readable item stays, and the call still answers true.
    EXPECT_TRUE(KeychainUtils::storeUsername("WeiBoName", "other", kService, false, &error));
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("WeiBoName", kService), "云用户") << "kept without update";

    // The same text again writes nothing: a label changed behind its back stays.
    Keychain::defaultKeychain().update(item("WeiBoName"), Dict{{Keychain::kAttrLabel, "changed"}});
    EXPECT_TRUE(KeychainUtils::storeUsername("WeiBoName", "云用户", kService, true, &error));
    EXPECT_EQ(attribute("WeiBoName", Keychain::kAttrLabel), Value("changed"));

    EXPECT_TRUE(KeychainUtils::deleteItemForUsername("WeiBoName", kService, &error));
    // The item went with the first delete. Unlike a read, deleting a missing item is an error.
    EXPECT_FALSE(KeychainUtils::deleteItemForUsername("WeiBoName", kService, &error));
    EXPECT_EQ(error->domain(), KeychainUtils::kErrorDomain);
    EXPECT_EQ(code(), Keychain::kItemNotFound);
}

TEST_F(KeychainUtilsTest, MissingArgumentsNeverReachTheKeychain) {
    EXPECT_FALSE(KeychainUtils::getPasswordForUsername(std::nullopt, kService, &error));
    EXPECT_EQ(code(), KeychainUtils::kMissingArgument);
    // Cleared so that the next code can come from the next call alone.
    error.reset();
    EXPECT_FALSE(KeychainUtils::storeUsername("u", std::nullopt, kService, true, &error));
    EXPECT_EQ(code(), KeychainUtils::kMissingArgument);
    error.reset();
    EXPECT_FALSE(KeychainUtils::deleteItemForUsername("u", std::nullopt, &error));
    EXPECT_EQ(code(), KeychainUtils::kMissingArgument);
    // No keychain file exists, so the refused calls stopped before opening it.
    EXPECT_FALSE(FileManager::defaultManager().fileExists(stores::DeviceStorePaths::keychainPath()));
    EXPECT_TRUE(KeychainUtils::storeUsername("u", "", kService, true)) << "an empty text is a text";
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("u", kService), "");
}

TEST_F(KeychainUtilsTest, AnUnreadableItemIsReportedThenReplacedByTheNextStore) {
    Dict broken = item("WeiBoAccessToken");
    // 0xFF and 0xFE occur in no valid UTF-8 text, so the item exists but cannot be returned as a
    // string.
    broken.set(Keychain::kValueData, Bytes{0xFF, 0xFE, 0x00});
    ASSERT_EQ(Keychain::defaultKeychain().add(broken), Keychain::kSuccess);
    EXPECT_FALSE(KeychainUtils::getPasswordForUsername("WeiBoAccessToken", kService, &error));
    EXPECT_EQ(code(), KeychainUtils::kUnreadableItem);
    // Updating is off, yet the item is replaced: the flag protects readable texts, not broken
    // ones.
    EXPECT_TRUE(KeychainUtils::storeUsername("WeiBoAccessToken", "fresh", kService, false, &error));
    EXPECT_EQ(KeychainUtils::getPasswordForUsername("WeiBoAccessToken", kService), "fresh");
}

// A damaged key is replaced by a new one, under which the items sealed before
// no longer open: storing the text again replaces such an item, where the
// user could otherwise never store it again.
TEST_F(KeychainUtilsTest, AnItemSealedUnderAKeyThatIsGoneIsReplacedByTheNextStore) {
    // Both settings of the flag have to recover. Each pass has its own directory, so the second
    // does not meet the first one's repaired key.
    for (const bool updateExisting : {true, false}) {
        testsupport::TempDirectory user;
        Paths::setDataDirectory(user.path().string());
        ASSERT_TRUE(KeychainUtils::storeUsername("WeiBoAccessToken", "old", kService, true));
        const std::string keyPath = stores::KeychainKey::pathFor(stores::DeviceStorePaths::keychainPath());
        // Five bytes stand in the key's file now, a damaged key for the item stored above.
        ASSERT_TRUE(FileManager::defaultManager().writePrivately(keyPath, Bytes{'s', 'h', 'o', 'r', 't'}));
        // The keychain reads its key again when it opens its file anew.
        Paths::setDataDirectory(folder.path().string());
        // The result does not matter: the read makes the keychain open the other directory's file,
        // so that going back opens this one anew.
        KeychainUtils::getPasswordForUsername("WeiBoAccessToken", kService);
        Paths::setDataDirectory(user.path().string());

        EXPECT_FALSE(KeychainUtils::getPasswordForUsername("WeiBoAccessToken", kService, &error));
        EXPECT_EQ(code(), KeychainUtils::kUnreadableItem);
        EXPECT_TRUE(KeychainUtils::storeUsername("WeiBoAccessToken", "new", kService, updateExisting, &error))
            << "update existing: " << updateExisting << ", code " << code();
        EXPECT_EQ(KeychainUtils::getPasswordForUsername("WeiBoAccessToken", kService), "new");
    }
}

// Each round a child stores the six items until it is killed; a second child
// then reads them (each one stored whole or not at all) and stores a set.
// The parent never opens the keychain itself, so no child inherits an open
// database connection.
TEST_F(KeychainUtilsTest, AKilledWriterLeavesAReadableKeychain) {
    for (int round = 0; round < 8; ++round) {
        // The kill may fall between two items or within one, and the rounds repeat it because the
        // moment varies.
        testsupport::KilledWriter::killWhileWriting(
            [](int each) {
                for (const char* user : kUsers) {
                    KeychainUtils::storeUsername(user, std::string(user) + "-" + std::to_string(each), kService, true);
                }
            },
            std::chrono::milliseconds(60));
        // The check runs in a child so that the keychain is opened there and not in the parent,
        // which forks again in the next round.
        const pid_t checker = fork();
        ASSERT_GE(checker, 0);
        if (checker == 0) {
            bool sound = true;
            for (const char* user : kUsers) {
                ErrorRef problem;
                const auto value = KeychainUtils::getPasswordForUsername(user, kService, &problem);
                // A missing value is accepted, as the writer may be killed before reaching that
                // item. A value that is there must begin with its own user, as "WeiBoName-17" or
                // an earlier round's "WeiBoName-checked" does.
                sound = sound && !problem && (!value || value->starts_with(std::string(user) + "-"));
                sound = sound && KeychainUtils::storeUsername(user, std::string(user) + "-checked", kService, true);
            }
            // _exit() skips the exit handlers and stream buffers copied from the parent; the exit
            // status is the child's one answer.
            _exit(sound ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(checker, &status, 0), checker);
        // A checker that crashed fails here too, since WIFEXITED is false for a process ended by a
        // signal.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    // Forking is over, so the parent can now read the items itself. They hold what the last
    // checker stored.
    for (const char* user : kUsers) {
        EXPECT_EQ(KeychainUtils::getPasswordForUsername(user, kService), std::string(user) + "-checked");
    }
}

}  // namespace
}  // namespace velora::app
