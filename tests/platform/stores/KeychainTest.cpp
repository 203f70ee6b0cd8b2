#include "platform/stores/Keychain.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "platform/stores/SqliteDatabase.h"
#include "support/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Dict item(std::string service, std::string account) {
    return Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                {Keychain::kAttrService, std::move(service)},
                {Keychain::kAttrAccount, std::move(account)}};
}

Dict with(Dict dict, std::string key, Value value) {
    dict.set(std::move(key), std::move(value));
    return dict;
}

class KeychainTest : public ::testing::Test {
protected:
    TempDirectory folder;
    Keychain keychain{folder / "Keychain.sqlite"};

    Value dataOf(const Dict& query) {
        Value result;
        EXPECT_EQ(keychain.copyMatching(with(query, Keychain::kReturnData, true), &result), Keychain::kSuccess);
        return result;
    }
};

TEST_F(KeychainTest, EachOperationAnswersThePlatformsStatusCodes) {
    Dict token = item("TC_key_WeiBoServiceName", "access_token");
    Value result = "left over";
    EXPECT_EQ(keychain.copyMatching(with(token, Keychain::kReturnData, true), &result), Keychain::kItemNotFound);
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(keychain.update(token, Dict{{Keychain::kValueData, bytesOf("x")}}), Keychain::kItemNotFound);
    EXPECT_EQ(keychain.remove(token), Keychain::kItemNotFound);

    EXPECT_EQ(keychain.add(with(token, Keychain::kValueData, bytesOf("secret"))), Keychain::kSuccess);
    EXPECT_EQ(keychain.add(with(token, Keychain::kValueData, bytesOf("other"))), Keychain::kDuplicateItem);
    EXPECT_EQ(dataOf(token), Value(bytesOf("secret")));

    EXPECT_EQ(keychain.update(token, Dict{{Keychain::kValueData, bytesOf("renewed")}}), Keychain::kSuccess);
    EXPECT_EQ(dataOf(token), Value(bytesOf("renewed")));

    EXPECT_EQ(keychain.remove(token), Keychain::kSuccess);
    EXPECT_EQ(keychain.remove(token), Keychain::kItemNotFound);
}

TEST_F(KeychainTest, QueriesWithoutTheGenericPasswordClassOrWithWrongTypesAreRefused) {
    Dict noClass{{Keychain::kAttrService, "s"}, {Keychain::kAttrAccount, "a"}};
    Value result;
    EXPECT_EQ(keychain.copyMatching(noClass, &result), Keychain::kParam);
    EXPECT_EQ(keychain.add(noClass), Keychain::kParam);
    EXPECT_EQ(keychain.remove(with(item("s", "a"), Keychain::kAttrAccount, 7)), Keychain::kParam);
    EXPECT_EQ(keychain.add(with(item("s", "a"), Keychain::kValueData, "text, not data")), Keychain::kParam);
}

TEST_F(KeychainTest, AttributesAndDataComeBackTogetherAndAllMatchesOnRequest) {
    ASSERT_EQ(keychain.add(with(with(item("svc", "one"), Keychain::kAttrLabel, "svc"), Keychain::kValueData,
                                bytesOf("1"))),
              Keychain::kSuccess);
    ASSERT_EQ(keychain.add(with(item("svc", "two"), Keychain::kValueData, bytesOf("2"))), Keychain::kSuccess);

    Value result;
    Dict query = with(item("svc", "one"), Keychain::kReturnAttributes, true);
    ASSERT_EQ(keychain.copyMatching(with(query, Keychain::kReturnData, true), &result), Keychain::kSuccess);
    EXPECT_EQ(result[Keychain::kAttrLabel], Value("svc"));
    EXPECT_EQ(result[Keychain::kAttrAccount], Value("one"));
    EXPECT_EQ(result[Keychain::kValueData], Value(bytesOf("1")));

    Dict everyAccount{{Keychain::kClass, Keychain::kClassGenericPassword}, {Keychain::kAttrService, "svc"}};
    ASSERT_EQ(keychain.copyMatching(with(with(everyAccount, Keychain::kReturnData, true), Keychain::kMatchLimit,
                                         Keychain::kMatchLimitAll),
                                    &result),
              Keychain::kSuccess);
    ASSERT_TRUE(result.isArray());
    EXPECT_EQ(result.array()->size(), 2u);

    EXPECT_EQ(keychain.update(item("svc", "two"), Dict{{Keychain::kAttrAccount, "one"}}), Keychain::kDuplicateItem);
    EXPECT_EQ(keychain.remove(everyAccount), Keychain::kSuccess);
    EXPECT_EQ(keychain.copyMatching(with(everyAccount, Keychain::kReturnData, true), &result),
              Keychain::kItemNotFound);
}

TEST_F(KeychainTest, ItemsSurviveANewConnectionInAFileOnlyTheUserMayRead) {
    ASSERT_EQ(keychain.add(with(item("s", "a"), Keychain::kValueData, bytesOf("kept"))), Keychain::kSuccess);
    Keychain reopened(folder / "Keychain.sqlite");
    Value result;
    ASSERT_EQ(reopened.copyMatching(with(item("s", "a"), Keychain::kReturnData, true), &result), Keychain::kSuccess);
    EXPECT_EQ(result, Value(bytesOf("kept")));

    struct stat info {};
    ASSERT_EQ(::stat((folder / "Keychain.sqlite").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, RowsOfADamagedFileWithoutServiceOrAccountAreNoItems) {
    {
        auto database = SqliteDatabase::open(folder / "Keychain.sqlite");
        ASSERT_TRUE(database);
        ASSERT_TRUE(database->execute(
            "CREATE TABLE generic_password (service TEXT, account TEXT, label TEXT, data BLOB);"
            "INSERT INTO generic_password VALUES (NULL, 'a', NULL, x'01'), ('s', NULL, 'l', x'02'),"
            " ('s', 'a', NULL, x'03');"));
    }
    Dict every{{Keychain::kClass, Keychain::kClassGenericPassword},
               {Keychain::kReturnAttributes, true},
               {Keychain::kReturnData, true},
               {Keychain::kMatchLimit, Keychain::kMatchLimitAll}};
    Value result;
    ASSERT_EQ(keychain.copyMatching(every, &result), Keychain::kSuccess);
    ASSERT_TRUE(result.isArray());
    ASSERT_EQ(result.array()->size(), 1u);
    EXPECT_EQ(result.array()->at(0)[Keychain::kValueData], Value(Bytes{3}));
}

}  // namespace
}  // namespace velora::platform::stores
