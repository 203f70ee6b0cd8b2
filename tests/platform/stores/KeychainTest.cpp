/*
 * Checks the keychain both through its calls (add, copyMatching, update, remove) and by reading
 * the files it leaves on disk. Every test has its own folder, where the store Keychain.sqlite lies
 * next to Keychain.key and any copies set aside as .damaged. Further Keychain objects on the same
 * path play a restart, and SqliteDatabase is used to write or read the store without the keychain.
 * Secrets are looked for as raw bytes in the files of the folder, so a clear copy in a log counts
 * as much as one in the store.
 */
#include "platform/stores/Keychain.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/crypto/AesGcm.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/stores/SqliteDatabase.h"
#include "support/foundation/Octets.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;
using testsupport::bytesOf;


// The class, service and account that name one item. Tests add data, a label or return flags to it
// by means of with().
Dict item(std::string service, std::string account) {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, std::move(service)},
                {Keychain::kAttrAccount, std::move(account)}};
}

// Takes the dictionary by value and returns it, so calls can be nested and the caller's query can
// be used again.
Dict with(Dict dict, std::string key, Value value) {
    dict.set(std::move(key), std::move(value));
    return dict;
}

// An empty needle is found in any haystack that is not empty, so a search for a secret needs at
// least one byte to mean something.
bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class KeychainTest : public ::testing::Test {
protected:
    TempDirectory folder;
    // Built before the test body runs. Tests that first put a store of their own in place rely on
    // the keychain not having made its table until its first call.
    Keychain keychain{folder / "Keychain.sqlite"};

    // Adds the return flag and expects success, so it suits only items that have to exist.
    Value dataOf(const Dict& query) {
        Value result;
        EXPECT_EQ(keychain.copyMatching(with(query, Keychain::kReturnData, true), &result), Keychain::kSuccess);
        return result;
    }
    // The files of the folder (store, logs, key) that hold the bytes.
    std::vector<std::string> filesHolding(const Bytes& bytes) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            // A file that cannot be read is passed over. The names are returned, not a yes or no,
            // so that a failed comparison shows which file holds the bytes.
            auto contents = FileManager::defaultManager().contentsAtPath(entry.path().string());
            if (contents && contains(*contents, bytes)) found.push_back(entry.path().filename().string());
        }
        return found;
    }
    // The console's text while `work` runs.
    template <class Work>
    static std::string console(Work work) {
        ::testing::internal::CaptureStderr();
        work();
        return ::testing::internal::GetCapturedStderr();
    }
    // Clears the store, the key and the .damaged copies of the previous round, so that each kind
    // of damage starts from nothing.
    void emptyFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry.path());
    }
    // A store of many items, closed: its file alone holds them all.
    Bytes wholeStore() {
        {
            // The inner scope closes the writer before the file is read. Its 64 items of 200 bytes
            // make 12,800 bytes of data, enough for the damage test, which needs a store of more
            // than 8192 bytes.
            Keychain writer(folder / "Keychain.sqlite");
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(writer.add(with(item("s", "account " + std::to_string(i)), Keychain::kValueData, Bytes(200, 'x'))),
                          Keychain::kSuccess);
        }
        return *FileManager::defaultManager().contentsAtPath(folder / "Keychain.sqlite");
    }
    // A new secret goes in and comes back through another connection, and no file holds it in the clear.
    void expectSealedRoundTrip(const std::string& label) {
        const Bytes secret = bytesOf("velora-test-password");
        const Dict remembered = item("velora.rememberedPassword", "13800138000");
        // This keychain is a temporary that is closed at the end of the statement, so the one
        // below has to get store and key from disk.
        ASSERT_EQ(Keychain(folder / "Keychain.sqlite").add(with(remembered, Keychain::kValueData, secret)),
                  Keychain::kSuccess)
            << label;
        Keychain reopened(folder / "Keychain.sqlite");
        Value result;
        ASSERT_EQ(reopened.copyMatching(with(remembered, Keychain::kReturnData, true), &result), Keychain::kSuccess)
            << label;
        EXPECT_EQ(result, Value(secret)) << label;
        EXPECT_EQ(filesHolding(secret), std::vector<std::string>{}) << label;
    }
    // The item's data as the store holds them, read past the keychain.
    Bytes storedData(const std::string& account) {
        auto database = SqliteDatabase::open(folder / "Keychain.sqlite");
        auto statement = database->prepare("SELECT data FROM generic_password WHERE account = ?");
        // Parameters count from 1 and columns from 0, as in SQLite itself.
        statement->bind(1, account);
        EXPECT_TRUE(statement->step());
        return statement->blob(0);
    }
};

TEST_F(KeychainTest, EachOperationAnswersThePlatformsStatusCodes) {
    Dict token = item("TC_key_WeiBoServiceName", "access_token");
    // Starts with a value in it, to show that a search without a match resets the result to nil
    // and does not leave the old one standing.
    Value result = "left over";
    EXPECT_EQ(keychain.copyMatching(with(token, Keychain::kReturnData, true), &result), Keychain::kItemNotFound);
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(keychain.update(token, Dict{{Keychain::kValueData, bytesOf("x")}}), Keychain::kItemNotFound);
    EXPECT_EQ(keychain.remove(token), Keychain::kItemNotFound);

    EXPECT_EQ(keychain.add(with(token, Keychain::kValueData, bytesOf("secret"))), Keychain::kSuccess);
    // Adding an item that exists does not overwrite it: the data are still "secret" on the next
    // line, and only update() changes them.
    EXPECT_EQ(keychain.add(with(token, Keychain::kValueData, bytesOf("other"))), Keychain::kDuplicateItem);
    EXPECT_EQ(dataOf(token), Value(bytesOf("secret")));

    EXPECT_EQ(keychain.update(token, Dict{{Keychain::kValueData, bytesOf("renewed")}}), Keychain::kSuccess);
    EXPECT_EQ(dataOf(token), Value(bytesOf("renewed")));

    EXPECT_EQ(keychain.remove(token), Keychain::kSuccess);
    EXPECT_EQ(keychain.remove(token), Keychain::kItemNotFound);
}

TEST_F(KeychainTest, QueriesWithoutTheGenericPasswordClassOrWithWrongTypesAreRefused) {
    // Service and account alone are not enough. Without the class the call is refused as a bad
    // parameter, not answered as an item that was not found.
    Dict noClass{{Keychain::kAttrService, "s"}, {Keychain::kAttrAccount, "a"}};
    Value result;
    EXPECT_EQ(keychain.copyMatching(noClass, &result), Keychain::kParam);
    EXPECT_EQ(keychain.add(noClass), Keychain::kParam);
    // Types are checked as well: a number is no account, and text is not accepted where data bytes
    // are expected.
    EXPECT_EQ(keychain.remove(with(item("s", "a"), Keychain::kAttrAccount, 7)), Keychain::kParam);
    EXPECT_EQ(keychain.add(with(item("s", "a"), Keychain::kValueData, "text, not data")), Keychain::kParam);
}

TEST_F(KeychainTest, AttributesAndDataComeBackTogetherAndAllMatchesOnRequest) {
    ASSERT_EQ(keychain.add(with(with(item("svc", "one"), Keychain::kAttrLabel, "svc"), Keychain::kValueData,
                                bytesOf("1"))),
              Keychain::kSuccess);
    ASSERT_EQ(keychain.add(with(item("svc", "two"), Keychain::kValueData, bytesOf("2"))), Keychain::kSuccess);

    Value result;
    // With both return flags set the result is a dictionary with the attributes and the data in
    // it. With kReturnData alone, as in dataOf(), it is the bytes themselves.
    Dict query = with(item("svc", "one"), Keychain::kReturnAttributes, true);
    ASSERT_EQ(keychain.copyMatching(with(query, Keychain::kReturnData, true), &result), Keychain::kSuccess);
    EXPECT_EQ(result[Keychain::kAttrLabel], Value("svc"));
    EXPECT_EQ(result[Keychain::kAttrAccount], Value("one"));
    EXPECT_EQ(result[Keychain::kValueData], Value(bytesOf("1")));

    // A query may leave out the account and then matches each item of the service. Asking for all
    // matches turns the result into an array.
    Dict everyAccount{{Keychain::kClass, Keychain::kClassGenericPassword}, {Keychain::kAttrService, "svc"}};
    ASSERT_EQ(keychain.copyMatching(with(with(everyAccount, Keychain::kReturnData, true), Keychain::kMatchLimit,
                                         Keychain::kMatchLimitAll),
                                    &result),
              Keychain::kSuccess);
    ASSERT_TRUE(result.isArray());
    EXPECT_EQ(result.array()->size(), 2u);

    // Service and account together have to be unique, so renaming "two" to "one" collides with the
    // item already there.
    EXPECT_EQ(keychain.update(item("svc", "two"), Dict{{Keychain::kAttrAccount, "one"}}), Keychain::kDuplicateItem);
    // remove() takes each match without being given a limit, so both items of the service are
    // gone.
    EXPECT_EQ(keychain.remove(everyAccount), Keychain::kSuccess);
    EXPECT_EQ(keychain.copyMatching(with(everyAccount, Keychain::kReturnData, true), &result),
              Keychain::kItemNotFound);
}

TEST_F(KeychainTest, ItemsSurviveANewConnectionInAFileOnlyTheUserMayRead) {
    ASSERT_EQ(keychain.add(with(item("s", "a"), Keychain::kValueData, bytesOf("kept"))), Keychain::kSuccess);
    // Opened while the first keychain is still there, so the item has to be visible to a second
    // connection.
    Keychain reopened(folder / "Keychain.sqlite");
    Value result;
    ASSERT_EQ(reopened.copyMatching(with(item("s", "a"), Keychain::kReturnData, true), &result), Keychain::kSuccess);
    EXPECT_EQ(result, Value(bytesOf("kept")));

    struct stat info {};
    ASSERT_EQ(::stat((folder / "Keychain.sqlite").c_str(), &info), 0);
    // The mask drops the file type and leaves the permission bits: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The data are sealed in the store, under a key of its own that only the
// user may read; removed or replaced, they are gone from every file.
TEST_F(KeychainTest, DataAreSealedAndLeaveNoFileWhenRemovedOrReplaced) {
    const Bytes password = bytesOf("velora-test-password");
    const Bytes token = bytesOf("tencent-access-token");
    ASSERT_EQ(keychain.add(with(item("velora.rememberedPassword", "13800138000"), Keychain::kValueData, password)),
              Keychain::kSuccess);
    ASSERT_EQ(keychain.add(with(item("TC", "access_token"), Keychain::kValueData, token)), Keychain::kSuccess);
    EXPECT_EQ(filesHolding(password), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(token), std::vector<std::string>{});
    EXPECT_EQ(dataOf(item("velora.rememberedPassword", "13800138000")), Value(password));

    struct stat info {};
    ASSERT_EQ(::stat((folder / "Keychain.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The key file holds the key and nothing else, so its size is exactly the key size.
    EXPECT_EQ(info.st_size, static_cast<off_t>(crypto::AesGcm::kKeySize));

    // The sealed bytes are taken from the store while the items still exist, so that the folder
    // can be searched for them after they are removed or replaced.
    const Bytes sealedPassword = storedData("13800138000");
    const Bytes sealedToken = storedData("access_token");
    // Makes sure that the search finds the sealed bytes beforehand; otherwise finding nothing
    // after the removal would prove nothing.
    ASSERT_FALSE(filesHolding(sealedPassword).empty());
    ASSERT_EQ(keychain.remove(item("velora.rememberedPassword", "13800138000")), Keychain::kSuccess);
    EXPECT_EQ(filesHolding(sealedPassword), std::vector<std::string>{});
    ASSERT_EQ(keychain.update(item("TC", "access_token"), Dict{{Keychain::kValueData, bytesOf("renewed")}}),
              Keychain::kSuccess);
    EXPECT_EQ(filesHolding(sealedToken), std::vector<std::string>{});
}

// A store written before sealing opens with its items, which it seals
// leaving no clear copy in any file, nor of what it had removed, though
// its former writer still holds it open.
TEST_F(KeychainTest, AStoreInTheClearIsSealedAsItOpens) {
    const Bytes password = bytesOf("velora-test-password");
    const Bytes former = bytesOf("former-password");
    // This connection stays open to the end of the test, so sealing has to work beside another
    // user of the same file.
    auto formerWriter = SqliteDatabase::open(folder / "Keychain.sqlite");
    ASSERT_TRUE(formerWriter);
    // The casts store the passwords as bytes and not as text. The last row is inserted and deleted
    // again so that remains of a removed item are left behind.
    ASSERT_TRUE(formerWriter->execute(
        "CREATE TABLE generic_password (service TEXT NOT NULL, account TEXT NOT NULL, label TEXT, data BLOB,"
        " PRIMARY KEY (service, account));"
        "INSERT INTO generic_password VALUES ('velora.rememberedPassword', '13800138000', NULL,"
        " CAST('velora-test-password' AS BLOB)), ('TC', 'nothing', 'TC', NULL),"
        " ('velora.rememberedPassword', 'gone', NULL, CAST('former-password' AS BLOB));"
        "DELETE FROM generic_password WHERE account = 'gone';"));
    ASSERT_FALSE(filesHolding(password).empty());
    // The deleted password can still be found in a file at this point, so its absence further down
    // is the work of the keychain.
    ASSERT_FALSE(filesHolding(former).empty());

    // The first call on the fixture's keychain opens the store, and that is when the clear data
    // are sealed.
    EXPECT_EQ(dataOf(item("velora.rememberedPassword", "13800138000")), Value(password));
    // An item whose data are NULL stays an item and gives empty data, not an error.
    EXPECT_EQ(dataOf(item("TC", "nothing")), Value(Bytes()));
    EXPECT_EQ(filesHolding(password), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(former), std::vector<std::string>{});
    // A second opening must see that the data are sealed already. Sealing them again would give
    // back sealed bytes in place of the password.
    Keychain reopened(folder / "Keychain.sqlite");
    Value result;
    ASSERT_EQ(reopened.copyMatching(with(item("velora.rememberedPassword", "13800138000"), Keychain::kReturnData, true),
                                    &result),
              Keychain::kSuccess);
    EXPECT_EQ(result, Value(password)) << "sealed once only";
}

// Data sealed under a key that is gone cannot be read, though the item is
// listed and takes new data; a key file of the wrong size is set aside.
TEST_F(KeychainTest, DataUnderAnotherKeyDoNotOpenButCanBeReplaced) {
    ASSERT_EQ(keychain.add(with(item("s", "a"), Keychain::kValueData, bytesOf("old"))), Keychain::kSuccess);
    // Five bytes take the place of the key, so the next keychain sets them aside and makes a new
    // key, which does not open the data sealed before.
    ASSERT_TRUE(FileManager::defaultManager().writePrivately(folder / "Keychain.key", bytesOf("short")));
    Keychain reopened(folder / "Keychain.sqlite");
    Value result;
    EXPECT_EQ(reopened.copyMatching(with(item("s", "a"), Keychain::kReturnData, true), &result), Keychain::kDecode);
    // The attributes are not sealed with the lost key, so the item can still be listed without its
    // data.
    EXPECT_EQ(reopened.copyMatching(with(item("s", "a"), Keychain::kReturnAttributes, true), &result),
              Keychain::kSuccess);
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(folder / "Keychain.key.damaged"), bytesOf("short"));

    // Replacing the data seals them under the new key, after which the same query that failed
    // succeeds.
    ASSERT_EQ(reopened.update(item("s", "a"), Dict{{Keychain::kValueData, bytesOf("new")}}), Keychain::kSuccess);
    ASSERT_EQ(reopened.copyMatching(with(item("s", "a"), Keychain::kReturnData, true), &result), Keychain::kSuccess);
    EXPECT_EQ(result, Value(bytesOf("new")));
}

// A damaged store is not left to refuse every item: it is kept aside whole,
// the console says so, and a new, empty store seals what comes after.
TEST_F(KeychainTest, ADamagedStoreIsSetAsideSayingSoAndANewOneTakesItsPlace) {
    // One kind of damage: a name for the messages and a function that turns a whole store into a
    // damaged one. The lambdas capture nothing, so they convert to a plain function pointer.
    struct Damage {
        const char* name;
        Bytes (*of)(Bytes whole);
    };
    const Damage damages[] = {
        {"cut short", [](Bytes whole) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)); }},
        {"a page overwritten",
         [](Bytes whole) {
             // Overwrites bytes 4096 to 8191 and leaves the start of the file alone, so it still
             // begins like a database. The size check in the loop keeps this range inside the
             // file.
             std::fill(whole.begin() + 4096, whole.begin() + 8192, 0xA5);
             return whole;
         }},
        {"no database", [](Bytes) { return bytesOf("<plist version=\"1.0\"><dict/></plist>"); }},
    };
    const std::string path = folder / "Keychain.sqlite";
    for (const Damage& damage : damages) {
        emptyFolder();
        const Bytes whole = wholeStore();
        ASSERT_GT(whole.size(), 8192u);
        const Bytes damaged = damage.of(whole);
        ASSERT_TRUE(FileManager::defaultManager().writePrivately(path, damaged));

        Keychain::OSStatus status = Keychain::kSuccess;
        const std::string said = console([&] {
            // The temporary keychain meets the damage in this one call. "account 1" was in the
            // store, yet the answer is that it is not found, because the new store starts empty.
            status = Keychain(path).copyMatching(with(item("s", "account 1"), Keychain::kReturnData, true), nullptr);
        });
        EXPECT_EQ(status, Keychain::kItemNotFound) << damage.name;
        EXPECT_NE(said.find("The keychain " + path + " is damaged: it is kept as " + path + ".damaged"),
                  std::string::npos)
            << damage.name << ": " << said;
        // The copy has to equal the damaged file byte for byte, so that nothing in it is lost.
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), damaged) << damage.name;
        expectSealedRoundTrip(damage.name);
    }
}

// A key file of the wrong size is kept aside, saying so; the new key seals
// what comes after.
TEST_F(KeychainTest, ADamagedKeyIsSetAsideSayingSoAndANewKeySealsWhatComesAfter) {
    const std::string keyPath = folder / "Keychain.key";
    // An empty key, one that is too short and one that is a byte too long: only the exact size is
    // accepted.
    for (const Bytes& damaged : {Bytes(), bytesOf("short"), Bytes(crypto::AesGcm::kKeySize + 1, 7)}) {
        emptyFolder();
        ASSERT_TRUE(FileManager::defaultManager().writePrivately(keyPath, damaged));
        // Any operation will do, since opening the keychain is what reads the key. There is no
        // item to remove, and the status is not looked at.
        const std::string said = console([&] { Keychain(folder / "Keychain.sqlite").remove(item("s", "a")); });
        EXPECT_NE(said.find("The keychain key " + keyPath + " is damaged: it is kept as " + keyPath + ".damaged"),
                  std::string::npos)
            << said;
        EXPECT_EQ(FileManager::defaultManager().contentsAtPath(keyPath + ".damaged"), damaged);
        // A new key of the right size has to be in the old place already, before any item is
        // added.
        const auto key = FileManager::defaultManager().contentsAtPath(keyPath);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), crypto::AesGcm::kKeySize);
        expectSealedRoundTrip("key of " + std::to_string(damaged.size()) + " bytes");
    }
}

TEST_F(KeychainTest, RowsOfADamagedFileWithoutServiceOrAccountAreNoItems) {
    {
        // The table is made without NOT NULL or a primary key, so that rows without a service or
        // account can be put in. The scope closes the database before the keychain opens it.
        auto database = SqliteDatabase::open(folder / "Keychain.sqlite");
        ASSERT_TRUE(database);
        ASSERT_TRUE(database->execute(
            "CREATE TABLE generic_password (service TEXT, account TEXT, label TEXT, data BLOB);"
            "INSERT INTO generic_password VALUES (NULL, 'a', NULL, x'01'), ('s', NULL, 'l', x'02'),"
            " ('s', 'a', NULL, x'03');"));
    }
    // Neither service nor account is given, so the query asks for each item there is.
    Dict every{{Keychain::kClass, Keychain::kClassGenericPassword},
               {Keychain::kReturnAttributes, true},
               {Keychain::kReturnData, true},
               {Keychain::kMatchLimit, Keychain::kMatchLimitAll}};
    Value result;
    ASSERT_EQ(keychain.copyMatching(every, &result), Keychain::kSuccess);
    ASSERT_TRUE(result.isArray());
    // Three rows are in the table, but two have NULL for the service or the account and are passed
    // over. The one left is the row with x'03'.
    ASSERT_EQ(result.array()->size(), 1u);
    EXPECT_EQ(result.array()->at(0)[Keychain::kValueData], Value(Bytes{3}));
}

}  // namespace
}  // namespace velora::platform::stores
