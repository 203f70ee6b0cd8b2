#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/net/SystemTrustStore.h"

using namespace velora::platform::net;

namespace {

// The first authority of the system's bundle file, as OpenSSL names it.
X509* firstSystemAuthority() {
    const char* fromEnvironment = std::getenv(X509_get_default_cert_file_env());
    FILE* bundle = std::fopen(fromEnvironment ? fromEnvironment : X509_get_default_cert_file(), "r");
    if (!bundle) return nullptr;
    X509* certificate = PEM_read_X509(bundle, nullptr, nullptr, nullptr);
    std::fclose(bundle);
    return certificate;
}

// The authorities of that name a store offers to a verification.
X509* offeredIssuer(X509_STORE* store, const X509_NAME* name) {
    X509_STORE_CTX* search = X509_STORE_CTX_new();
    X509_STORE_CTX_init(search, store, nullptr, nullptr);
    STACK_OF(X509)* found = X509_STORE_CTX_get1_certs(search, name);
    X509_STORE_CTX_free(search);
    X509* first = found && sk_X509_num(found) > 0 ? sk_X509_value(found, 0) : nullptr;
    sk_X509_pop_free(found, X509_free);
    return first;  // still held by the store
}

}  // namespace

TEST(SystemTrustStoreTest, StoresShareTheSystemAuthoritiesReadOnce) {
    std::unique_ptr<X509, decltype(&X509_free)> authority(firstSystemAuthority(), X509_free);
    if (!authority) GTEST_SKIP() << "no system certificate bundle";
    X509_STORE* first = SystemTrustStore::newVerifyingStore("");
    X509_STORE* second = SystemTrustStore::newVerifyingStore("");
    const X509_NAME* name = X509_get_subject_name(authority.get());
    X509* offeredByFirst = offeredIssuer(first, name);
    ASSERT_NE(offeredByFirst, nullptr);
    EXPECT_EQ(X509_cmp(offeredByFirst, authority.get()), 0);
    // The same certificate object: the bundle was not read a second time.
    EXPECT_EQ(offeredIssuer(second, name), offeredByFirst);
    X509_STORE_free(first);
    X509_STORE_free(second);
}
