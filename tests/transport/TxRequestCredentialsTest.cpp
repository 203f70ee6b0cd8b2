/*
 * Checks where a request gets its user name and password for a server or a proxy. Server
 * credentials are looked for in the URL, then in the main request, then in the request's own
 * fields, and saved ones are read only if the request allows it. The result is a dictionary keyed
 * as in TxSessionStore, or null when no usable pair is found.
 */
#include "transport/TxRequestCredentials.h"

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"
#include "transport/TxSavedCredentials.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

// A null dictionary becomes "(none)", so a failed lookup shows as a readable mismatch.
std::string user(const DictRef& credentials) {
    return credentials ? credentials->get(TxSessionStore::kUsernameKey).string() : "(none)";
}

}  // namespace

TEST(TxRequestCredentialsTest, TheURLComesFirstThenTheMainRequestThenTheRequestsOwn) {
    const auto url = Url::parse("http://url:pw@files.example.com/a");
    TxRequestCredentials own;
    own.server.username = "own";
    own.server.password = "pw";
    TxRequestCredentials main;
    main.server.username = "main";
    main.server.password = "pw";
    EXPECT_EQ(user(own.findServerCredentials(url, &main)), "url");
    EXPECT_EQ(user(own.findServerCredentials(Url::parse("http://files.example.com/a"), &main)), "main");
    EXPECT_EQ(user(own.findServerCredentials(Url::parse("http://files.example.com/a"), nullptr)), "own");
    // A user name without a password is not a usable pair, so nothing is found.
    own.server.password.clear();
    EXPECT_EQ(own.findServerCredentials(Url::parse("http://files.example.com/a"), nullptr), nullptr);
}

TEST(TxRequestCredentialsTest, SavedCredentialsAreReadOnlyWhenTheRequestKeepsCredentials) {
    TempDirectory data;
    // The data directory is set for the whole process, and it is set again at the end. The checks
    // here are all EXPECT, which do not leave the test early, so that last line is reached.
    Paths::setDataDirectory(data.path().string());
    // Saved with port 0 because the URL looked up below names no port.
    TxSavedCredentials::saveForHost(URLCredential("saved", "pw", URLCredential::kPersistencePermanent),
                                    "files.example.com", 0, "http", "");
    TxSavedCredentials::saveForProxy(URLCredential("proxied", "pw", URLCredential::kPersistencePermanent), "proxy",
                                     3128, "");
    TxRequestCredentials credentials;
    const auto url = Url::parse("http://files.example.com/a");
    EXPECT_EQ(credentials.findServerCredentials(url, nullptr), nullptr);
    EXPECT_EQ(credentials.findProxyCredentials("proxy", 3128, nullptr), nullptr);
    // The same two lookups that just failed now succeed, so this switch alone opens the saved
    // credentials.
    credentials.useKeychainPersistence = true;
    EXPECT_EQ(user(credentials.findServerCredentials(url, nullptr)), "saved");
    EXPECT_EQ(user(credentials.findProxyCredentials("proxy", 3128, nullptr)), "proxied");
    Paths::setDataDirectory("");
}

TEST(TxRequestCredentialsTest, AnNtlmProxyFallsBackToTheServerCredentials) {
    TxRequestCredentials credentials;
    credentials.server.username = "ann";
    credentials.server.password = "pw";
    EXPECT_EQ(credentials.findProxyCredentials("proxy", 3128, nullptr), nullptr);
    // With the NTLM scheme, a proxy that has no credentials of its own is offered the server's.
    credentials.proxy.scheme = HTTPAuthentication::kNTLMScheme;
    EXPECT_EQ(user(credentials.findProxyCredentials("proxy", 3128, nullptr)), "ann");
}

TEST(TxRequestCredentialsTest, AnAccountDomainComesFromTheFieldsOrFromTheUserName) {
    // A domain given in a field wins and leaves the user name whole: with LAB, "CORP\ann" is not
    // split. With both fields empty, a name holding one backslash is split into CORP and ann. Two
    // backslashes are not split, so "a\b\c" stays whole and the second field supplies the domain.
    struct Case {
        const char* user;
        const char* firstDomain;
        const char* secondDomain;
        const char* expectedUser;
        const char* expectedDomain;
    } cases[] = {
        {"CORP\\ann", "", "", "ann", "CORP"},
        {"CORP\\ann", "LAB", "", "CORP\\ann", "LAB"},
        {"a\\b\\c", "", "FALLBACK", "a\\b\\c", "FALLBACK"},
        {"ann", "", "", "ann", ""},
    };
    for (const auto& c : cases) {
        DictRef made = TxRequestCredentials::credentialsDictionary(c.user, "pw", true, c.firstDomain, c.secondDomain);
        EXPECT_EQ(user(made), c.expectedUser) << c.user;
        EXPECT_EQ(made->get(TxSessionStore::kAccountDomainKey).string(), c.expectedDomain) << c.user;
    }
    // When no domain is asked for, the key is left out altogether, even though LAB was given.
    EXPECT_FALSE(TxRequestCredentials::credentialsDictionary("ann", "pw", false, "LAB", "")->contains(
        TxSessionStore::kAccountDomainKey));
    EXPECT_EQ(TxRequestCredentials::credentialsDictionary("ann", "", true, "", ""), nullptr);
}
