/*
 * Checks how the session credentials store picks, replaces and drops records. The store is reached
 * through static calls and shared by the whole process, so the fixture clears it before and after
 * each test. Tests build a record with the helper, store it, and compare what a lookup returns
 * with the very handle they stored. Lookups weigh address, realm and the caller's own user name
 * and password; removal goes by the credentials object.
 */
#include "transport/TxSessionStore.h"

#include <gtest/gtest.h>

using namespace velora::transport;

namespace {

// The realm key is left out altogether when no realm is given, so such a record has no realm entry
// rather than a blank one.
DictRef record(const std::string& url, const std::string& user, const std::string& password,
               const std::string& realm = "") {
    auto credentials = Dict::make({{TxSessionStore::kUsernameKey, Value(user)},
                                   {TxSessionStore::kPasswordKey, Value(password)}});
    auto entry = Dict::make({{TxSessionStore::kCredentialsKey, Value(credentials)}, {TxSessionStore::kURLKey, Value(url)}});
    if (!realm.empty()) entry->set(TxSessionStore::kRealmKey, Value(realm));
    return entry;
}

class TxSessionStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TxSessionStore::clearSession(); }
    void TearDown() override { TxSessionStore::clearSession(); }

    // Arguments left at their defaults do not narrow the search: a record stored with the realm
    // "Realm" is still found when no realm is passed. The parsed URL is dereferenced at once, so
    // the address must be one that parses.
    DictRef find(const char* url, const std::string& realm = "", const std::string& user = "",
                 const std::string& password = "") {
        return TxSessionStore::findSessionAuthenticationCredentials(*Url::parse(url), realm, user, password);
    }
};

}  // namespace

TEST_F(TxSessionStoreTest, AnExactURLLaterInTheListWinsOverAnEarlierServerMatch) {
    // Stored first on purpose: a search that stopped at the first record of the right server would
    // return it for /path too. For /third neither path fits, and the earlier of the two server
    // matches is returned.
    auto serverLevel = record("http://h/other", "a", "1");
    auto exact = record("http://h/path", "b", "2");
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(serverLevel);
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(exact);
    EXPECT_EQ(find("http://h/path"), exact);
    EXPECT_EQ(find("http://h/third"), serverLevel);
}

TEST_F(TxSessionStoreTest, PortsRealmsAndOwnCredentialsFilterRecords) {
    auto entry = record("http://h:8080/x", "user", "secret", "Realm");
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(entry);
    EXPECT_EQ(find("http://h/x"), nullptr) << "another port";
    EXPECT_EQ(find("http://h:8080/y"), entry);
    EXPECT_EQ(find("http://h:8080/y", "Other"), nullptr);
    EXPECT_EQ(find("http://h:8080/y", "Realm"), entry);
    EXPECT_EQ(find("http://h:8080/y", "", "user", "wrong"), nullptr);
    EXPECT_EQ(find("http://h:8080/y", "", "user", "secret"), entry);
}

TEST_F(TxSessionStoreTest, RecordsAreKnownByTheirCredentialsObject) {
    auto entry = record("http://h/", "u", "p");
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(entry);
    // Shares the credentials Dict of the first record instead of building an equal one. That
    // identity makes the second store call replace the record, so the size stays 1.
    auto replacement = Dict::make({{TxSessionStore::kCredentialsKey, entry->get(TxSessionStore::kCredentialsKey)},
                                   {TxSessionStore::kURLKey, Value("http://h/")}});
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(replacement);
    EXPECT_EQ(TxSessionStore::sessionCredentialsStore().size(), 1u);
    TxSessionStore::removeAuthenticationCredentialsFromSessionStore(record("http://h/", "u", "p")->get(TxSessionStore::kCredentialsKey).dict());
    EXPECT_EQ(TxSessionStore::sessionCredentialsStore().size(), 1u) << "equal contents, another object";
    TxSessionStore::removeAuthenticationCredentialsFromSessionStore(entry->get(TxSessionStore::kCredentialsKey).dict());
    EXPECT_TRUE(TxSessionStore::sessionCredentialsStore().empty());
}
