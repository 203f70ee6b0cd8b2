/*
 * Checks the header fields a request builds for itself on top of those the caller added. The
 * caller's fields go in first, addBuiltFields then fills in agent, cookies and encodings, and
 * addRange asks for the rest of a partial download. The default agent and the cookie storage are
 * shared by the whole process, so the tests that change them undo it at the end.
 */
#include "transport/TxRequestHeaders.h"

#include <gtest/gtest.h>

#include "platform/net/HTTPCookieStorage.h"
#include "transport/TxDefaultUserAgent.h"

using namespace velora::transport;

namespace {

const Url kCookiePage = *Url::parse("http://cookies.test/page");

// Copes with a request that has no fields yet, and looks the name up exactly as spelled.
std::string field(const TxRequestHeaders& headers, const char* name) {
    const DictRef& fields = headers.fields();
    return fields && fields->contains(name) ? fields->get(name).string() : "(none)";
}

}  // namespace

TEST(TxRequestHeadersTest, TheAgentIsTheCallersFieldThenTheRequestsThenTheProcessDefault) {
    TxDefaultUserAgent::set("Velora/9");
    TxRequestHeaders plain;
    plain.addBuiltFields({});
    EXPECT_EQ(field(plain, "User-Agent"), "Velora/9");

    TxRequestHeaders own;
    own.setUserAgent("Own/1");
    own.addBuiltFields({});
    EXPECT_EQ(field(own, "User-Agent"), "Own/1");

    TxRequestHeaders given;
    given.add("user-agent", "Given/2");
    given.setUserAgent("Own/1");
    given.addBuiltFields({});
    // The caller's lower-case field is recognised as the agent, so no second one is added. The
    // exact-case lookup below would find it if it were.
    EXPECT_EQ(field(given, "user-agent"), "Given/2");
    EXPECT_EQ(field(given, "User-Agent"), "(none)");
    TxDefaultUserAgent::set(std::nullopt);
}

TEST(TxRequestHeadersTest, OwnAndStoredCookiesGoOutInOneField) {
    auto stored = HTTPCookie::parse("session=s1; Path=/", kCookiePage);
    // Goes into the shared storage, where only the request with persistence on picks it up. Its
    // own cookie comes first in the joined field.
    HTTPCookieStorage::sharedHTTPCookieStorage().setCookies({stored});
    for (bool persistent : {true, false}) {
        TxRequestHeaders headers;
        headers.setUseCookiePersistence(persistent);
        headers.setCookies({HTTPCookie::parse("theme=dark", kCookiePage)});
        headers.addBuiltFields({kCookiePage});
        EXPECT_EQ(field(headers, "Cookie"), persistent ? "theme=dark; session=s1" : "theme=dark") << persistent;
    }
    HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(stored);
}

TEST(TxRequestHeadersTest, EncodingsAndARangeAreAskedOnlyWhenNeeded) {
    TxRequestHeaders none;
    none.addBuiltFields({std::nullopt, false, false});
    // An offset of 0 means there is nothing to resume, so neither a range nor its validator is
    // needed.
    none.addRange(0, "\"v1\"");
    EXPECT_EQ(field(none, "Accept-Encoding"), "(none)");
    EXPECT_EQ(field(none, "Content-Encoding"), "(none)");
    EXPECT_EQ(field(none, "Range"), "(none)");

    TxRequestHeaders all;
    all.addBuiltFields({std::nullopt, true, true});
    // The first 1024 bytes, 0 to 1023, are already there, so the range starts at 1024 and has no
    // end. If-Range carries the validator, so a changed resource is sent whole instead of as a
    // mismatched tail.
    all.addRange(1024, "\"v1\"");
    EXPECT_EQ(field(all, "Accept-Encoding"), "gzip,deflate");
    EXPECT_EQ(field(all, "Content-Encoding"), "gzip");
    EXPECT_EQ(field(all, "Range"), "bytes=1024-");
    EXPECT_EQ(field(all, "If-Range"), "\"v1\"");
}

TEST(TxRequestHeadersTest, FieldsCarryingCredentialsAreRemovedTogether) {
    TxRequestHeaders headers;
    for (const char* name : {"authorization", "COOKIE", "ssic", "x-wsse", "X-Session", "Accept", "Proxy-Authorization"}) {
        headers.add(name, "value");
    }
    // X-Session is not a known credential field, so it has to be marked. The mark works after the
    // field was added and without regard to case.
    headers.markAsCredential("x-session");
    headers.removeCredentials();
    EXPECT_EQ(headers.fields()->keys(), std::vector<std::string>{"Accept"});
}
