/*
 * Checks what a test certificate authority writes to disk. The PEM files are read back by path and
 * put through OpenSSL's own chain, purpose and name checks, so the results rest on the files and
 * not on the object that wrote them. The second test covers the key's permissions and the removal
 * of its folder once the authority goes out of scope.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "testserver/TestCertificateAuthority.h"

using namespace velora::testserver;

namespace {

TestCertificateAuthority::CertificatePtr readCertificate(const std::string& path) {
    // A unique_ptr skips its deleter for null, so fclose is not called when the file can't be
    // opened; the result then holds null.
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "r"), fclose);
    X509* certificate = file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr;
    return {certificate, X509_free};
}

// Verifies the written server certificate against the written authority for a
// host name or an IP address, as a TLS client would.
bool verifies(const TestCertificateAuthority& authority, const std::string& host) {
    auto ca = readCertificate(authority.caCertificatePath());
    auto server = readCertificate(authority.serverCertificatePath());
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    // The store takes its own reference, so ca still releases its own at the end.
    X509_STORE_add_cert(store.get(), ca.get());
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    // The context only borrows the store and the server certificate. It is declared after both and
    // so destroyed before them.
    X509_STORE_CTX_init(context.get(), store.get(), server.get(), nullptr);
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    if (!X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str())) {
        X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size());
    }
    return X509_verify_cert(context.get()) == 1;
}

}  // namespace

TEST(TestCertificateAuthorityTest, ServerCertificateVerifiesForLoopbackNamesOnly) {
    TestCertificateAuthority authority;
    EXPECT_TRUE(verifies(authority, "localhost"));
    EXPECT_TRUE(verifies(authority, "127.0.0.1"));
    EXPECT_FALSE(verifies(authority, "example.com"));
    EXPECT_FALSE(verifies(authority, "127.0.0.2"));

    TestCertificateAuthority another;
    EXPECT_NE(X509_cmp(readCertificate(authority.caCertificatePath()).get(),
                       readCertificate(another.caCertificatePath()).get()),
              0);
}

TEST(TestCertificateAuthorityTest, KeyIsPrivateToTheOwnerAndGoesWithTheAuthority) {
    std::filesystem::path folder;
    {
        TestCertificateAuthority authority;
        folder = std::filesystem::path(authority.serverKeyPath()).parent_path();
        auto permissions = std::filesystem::status(authority.serverKeyPath()).permissions();
        // The mask leaves only the group and other bits: mode 0600 gives none, 0640 would leave
        // group_read.
        EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
        ASSERT_TRUE(std::filesystem::exists(authority.caCertificatePath()));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}
