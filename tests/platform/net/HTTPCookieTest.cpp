#include "platform/net/HTTPCookie.h"

#include <gtest/gtest.h>

#include "platform/net/HTTPCookieStorage.h"

using namespace velora::platform::net;

namespace {

Url url(const char* text) { return *Url::parse(text); }
constexpr Date kNow{1.7e9};

}  // namespace

TEST(HTTPCookieTest, AttributesSetWhereTheCookieGoes) {
    auto cookie = HTTPCookie::parse("sid=abc; Domain=example.com; Path=/api; Secure; HttpOnly",
                                    url("https://www.example.com/login"));
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->name, "sid");
    EXPECT_EQ(cookie->value, "abc");
    struct Case {
        const char* address;
        bool sent;
    } cases[] = {{"https://example.com/api", true},  {"https://a.b.example.com/api/x", true},
                 {"http://example.com/api", false},  {"https://example.com/apis", false},
                 {"https://badexample.com/api", false}};
    for (const auto& c : cases) EXPECT_EQ(cookie->matches(url(c.address), kNow), c.sent) << c.address;
}

TEST(HTTPCookieTest, WithoutDomainOnlyTheHostAndTheDirectoryOfThePath) {
    auto cookie = HTTPCookie::parse("k=v", url("http://host.example/dir/page"));
    ASSERT_TRUE(cookie);
    EXPECT_TRUE(cookie->matches(url("http://host.example/dir/other"), kNow));
    EXPECT_FALSE(cookie->matches(url("http://sub.host.example/dir/other"), kNow));
    EXPECT_FALSE(cookie->matches(url("http://host.example/elsewhere"), kNow));
    EXPECT_EQ(HTTPCookie::parse("k=v; Domain=other.org", url("http://host.example/")), nullptr);
    EXPECT_EQ(HTTPCookie::parse("novalue", url("http://host.example/")), nullptr);
}

TEST(HTTPCookieTest, ExpiryAndTheResponseFields) {
    auto response = HTTPMessage::makeEmptyResponse();
    response->appendResponseBytes(
        "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT\r\nSet-Cookie: b=2\r\n\r\n");
    auto cookies = HTTPCookie::cookiesFromResponse(*response, url("http://h/"));
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_TRUE(cookies[0]->isExpired(kNow));
    EXPECT_FALSE(cookies[1]->isExpired(kNow));
}

TEST(HTTPCookieStorageTest, ReplacesTheSameCookieAndAnExpiredOneDeletesIt) {
    HTTPCookieStorage storage;
    storage.setCookies({HTTPCookie::parse("a=1", url("http://h/")), HTTPCookie::parse("b=2", url("http://h/"))});
    storage.setCookies({HTTPCookie::parse("a=3", url("http://h/"))});
    auto cookies = storage.cookiesForURL(url("http://h/x"));
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0]->value, "3");
    storage.setCookies({HTTPCookie::parse("b=gone; Max-Age=0", url("http://h/"))});
    EXPECT_EQ(storage.cookies().size(), 1u);
}

TEST(HTTPCookieTest, TheCommonFormsOfExpiresAreRead) {
    const char* forms[] = {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun, 06-Nov-1994 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"};
    for (const char* form : forms) {
        auto cookie = HTTPCookie::parse(std::string("a=1; Expires=") + form, url("http://h/"));
        ASSERT_TRUE(cookie) << form;
        ASSERT_TRUE(cookie->expires) << form;
        EXPECT_EQ(cookie->expires->secondsSince1970, 784111777) << form;
    }
}

TEST(HTTPCookieTest, JoinedSetCookieFieldsSplitBetweenCookiesNotInsideDates) {
    auto fields = Dict::make({{"Set-Cookie", Value("a=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT, b=2; Path=/x, c=3")}});
    auto cookies = HTTPCookie::cookiesFromHeaderFields(*fields, url("http://h/"));
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0]->expires->secondsSince1970, 784111777);
    EXPECT_EQ(cookies[1]->path, "/x");
    EXPECT_EQ(cookies[2]->name, "c");
}
