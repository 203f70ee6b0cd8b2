#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "support/TempDirectory.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::platform;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

class TxHTTPRequestCredentialStorageTest : public ::testing::Test {
protected:
    TempDirectory data;
    void SetUp() override { Paths::setDataDirectory(data.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }
};

const URLCredential kCredential("ann", "s3cret", URLCredential::kPersistencePermanent);

}  // namespace

TEST_F(TxHTTPRequestCredentialStorageTest, ServerCredentialsAreSavedFoundAndRemovedPerHostPortProtocolAndRealm) {
    TxHTTPRequest::saveCredentialsForHost(kCredential, "files.example.com", 443, "https", "Storage");

    EXPECT_EQ(TxHTTPRequest::savedCredentialsForHost("files.example.com", 443, "https", "Storage"), kCredential);
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForHost("files.example.com", 80, "https", "Storage"));
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForHost("files.example.com", 443, "http", "Storage"));
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForHost("files.example.com", 443, "https", ""));
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForProxy("files.example.com", 443, "https", "Storage"));

    TxHTTPRequest::removeCredentialsForHost("files.example.com", 443, "https", "Storage");
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForHost("files.example.com", 443, "https", "Storage"));
}

TEST_F(TxHTTPRequestCredentialStorageTest, ProxyCredentialsIgnoreTheProtocolAskedFor) {
    TxHTTPRequest::saveCredentialsForProxy(kCredential, "proxy.local", 3128, "Squid");

    EXPECT_EQ(TxHTTPRequest::savedCredentialsForProxy("proxy.local", 3128, "http", "Squid"), kCredential);
    EXPECT_EQ(TxHTTPRequest::savedCredentialsForProxy("proxy.local", 3128, "https", "Squid"), kCredential);
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForHost("proxy.local", 3128, "http", "Squid"));

    TxHTTPRequest::removeCredentialsForProxy("proxy.local", 3128, "Squid");
    EXPECT_FALSE(TxHTTPRequest::savedCredentialsForProxy("proxy.local", 3128, "http", "Squid"));
}
