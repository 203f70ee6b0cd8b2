/*
 * Checks that saved credentials are found again only under the exact space they were saved for. A
 * server's space is made of host, port, protocol and realm, a proxy's of host, port and realm, and
 * the two kinds are kept apart. The storage tests work in a temporary data directory, and the
 * conversion test needs no storage at all.
 */
#include "transport/TxSavedCredentials.h"

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// Gives each test its own folder, so nothing saved by one is found by another. The directory
// setting belongs to the process, so TearDown changes it again; it runs before the folder member
// is destroyed.
class TxSavedCredentialsTest : public ::testing::Test {
protected:
    TempDirectory data;
    void SetUp() override { Paths::setDataDirectory(data.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }
};

const URLCredential kCredential("ann", "s3cret", URLCredential::kPersistencePermanent);

}  // namespace

TEST_F(TxSavedCredentialsTest, ServerCredentialsAreSavedFoundAndRemovedPerHostPortProtocolAndRealm) {
    TxSavedCredentials::saveForHost(kCredential, "files.example.com", 443, "https", "Storage");

    EXPECT_EQ(TxSavedCredentials::forHost("files.example.com", 443, "https", "Storage"), kCredential);
    // From here on each lookup departs from the saved space in one respect: port, protocol, realm,
    // and last the kind of space. A match would mean that part is ignored.
    EXPECT_FALSE(TxSavedCredentials::forHost("files.example.com", 80, "https", "Storage"));
    EXPECT_FALSE(TxSavedCredentials::forHost("files.example.com", 443, "http", "Storage"));
    EXPECT_FALSE(TxSavedCredentials::forHost("files.example.com", 443, "https", ""));
    EXPECT_FALSE(TxSavedCredentials::forProxy("files.example.com", 443, "Storage"));

    TxSavedCredentials::removeForHost("files.example.com", 443, "https", "Storage");
    // The removal names the same four parts as the save, and the lookup that succeeded above now
    // finds nothing.
    EXPECT_FALSE(TxSavedCredentials::forHost("files.example.com", 443, "https", "Storage"));
}

TEST_F(TxSavedCredentialsTest, ProxyCredentialsArePerHostPortAndRealm) {
    TxSavedCredentials::saveForProxy(kCredential, "proxy.local", 3128, "Squid");

    EXPECT_EQ(TxSavedCredentials::forProxy("proxy.local", 3128, "Squid"), kCredential);
    // The request's own lookup takes a protocol, but "https" here has no effect on the result.
    EXPECT_EQ(TxHTTPRequest::savedCredentialsForProxy("proxy.local", 3128, "https", "Squid"), kCredential)
        << "a proxy space has no protocol";
    // The host, port and realm are the same, yet a proxy's credentials are not offered to a
    // server.
    EXPECT_FALSE(TxSavedCredentials::forHost("proxy.local", 3128, "http", "Squid"));

    TxSavedCredentials::removeForProxy("proxy.local", 3128, "Squid");
    EXPECT_FALSE(TxSavedCredentials::forProxy("proxy.local", 3128, "Squid"));
}

// Has its own suite name because GoogleTest does not allow TEST and TEST_F in one suite, and it
// needs no data directory.
TEST(TxSavedCredentialsConversionTest, OnlyAUserNameWithAPasswordMakesACredential) {
    auto credentials = Dict::make({{TxSessionStore::kUsernameKey, Value("ann")}});
    EXPECT_FALSE(TxSavedCredentials::credentialFrom(credentials));
    // The dictionary is completed in place, so the missing password alone explains the first
    // refusal.
    credentials->set(TxSessionStore::kPasswordKey, Value("s3cret"));
    EXPECT_EQ(TxSavedCredentials::credentialFrom(credentials), kCredential);
    EXPECT_FALSE(TxSavedCredentials::credentialFrom(nullptr));
}
