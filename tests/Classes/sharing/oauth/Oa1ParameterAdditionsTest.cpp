/*
 * Checks how parameters are read from a request and written back to it. The method and content
 * type decide the place: a GET uses its query, a form POST its body, and a multipart POST is read
 * from its query. Reading undoes the percent-encoding and writing applies it, keeping the order of
 * the pairs.
 */
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

URLRequest requestFor(const std::string& address, const std::string& method = "GET") {
    URLRequest request(*Url::parse(address));
    request.setHTTPMethod(method);
    return request;
}

using Parameters = std::vector<Oa1RequestParameter>;

TEST(Oa1ParameterAdditionsTest, QueryOfGetAndDeleteBodyOfOthersMultipartQueryRemoved) {
    auto get = requestFor("http://h/p?a=1&b=%E4%BA%91");
    EXPECT_EQ(Oa1ParameterAdditions::parameters(get), (Parameters{{"a", "1"}, {"b", "云"}}));
    auto post = requestFor("http://h/p?ignored=1", "POST");
    post.setHTTPBody(Bytes{'c', '=', '2'});
    EXPECT_EQ(Oa1ParameterAdditions::parameters(post), (Parameters{{"c", "2"}}));
    auto multipart = requestFor("http://h/p?d=4", "POST");
    multipart.setValueForHTTPHeaderField("multipart/form-data; boundary=MbShareKit_Oauth_Kit", "Content-Type");
    // This read changes the request: the query is taken off the URL, so the returned list is the
    // only place left that holds "d".
    EXPECT_EQ(Oa1ParameterAdditions::parameters(multipart), (Parameters{{"d", "4"}}));
    EXPECT_EQ(multipart.url().absoluteString(), "http://h/p");
    auto none = requestFor("http://h/p");
    // No query gives an empty optional, which differs from an empty list.
    EXPECT_FALSE(Oa1ParameterAdditions::parameters(none));
}

TEST(Oa1ParameterAdditionsTest, SettingReplacesAGetQueryOrWritesAFormBody) {
    auto get = requestFor("http://h/p?old=1");
    Oa1ParameterAdditions::setParameters(get, {{"oauth_callback", "oauth://h"}});
    EXPECT_EQ(get.url().absoluteString(), "http://h/p?oauth_callback=oauth%3A%2F%2Fh");
    auto post = requestFor("http://h/p", "POST");
    Oa1ParameterAdditions::setParameters(post, {{"content", "a b+c"}, {"Wei", "1.000000"}});
    EXPECT_EQ(std::string(post.httpBody().begin(), post.httpBody().end()), "content=a%20b%2Bc&Wei=1.000000");
    // The length counts the escaped body: 17 characters for "content=a%20b%2Bc", one for "&" and
    // 12 for "Wei=1.000000".
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Length"), "30");
    EXPECT_EQ(Oa1ParameterAdditions::URLStringWithoutQuery(*Url::parse("https://h:8/p/q?x=1?y")), "https://h:8/p/q");
}

// Hostile parameter texts never crash and keep what can be kept.
TEST(Oa1ParameterAdditionsTest, MalformedTexts) {
    struct Case {
        std::string body;
        Parameters expected;
    };
    const std::string longValue(100000, 'v');
    // A text that cannot be decoded is kept raw, be it a bad escape such as "%zz" or bytes that
    // are not UTF-8 such as "%FF%FE". What follows a second "=" is dropped, repeated names stay as
    // separate pairs, and a lone "&" gives two empty ones.
    const std::vector<Case> cases = {
        {"novalue", {{"novalue", ""}}},
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
        {"a=%zz", {{"a", "%zz"}}},
        {"a=%", {{"a", "%"}}},
        {"a=%FF%FE", {{"a", "%FF%FE"}}},
        {"a=1#x#y&b=?c?d", {{"a", "1#x#y"}, {"b", "?c?d"}}},
        {"a=b=c", {{"a", "b"}}},
        {"&", {{"", ""}, {"", ""}}},
        {"k=" + longValue, {{"k", longValue}}},
    };
    for (const Case& each : cases) {
        auto post = requestFor("http://h/p", "POST");
        post.setHTTPBody(Bytes(each.body.begin(), each.body.end()));
        EXPECT_EQ(Oa1ParameterAdditions::parameters(post), each.expected) << each.body.substr(0, 40);
    }
    auto notAscii = requestFor("http://h/p", "POST");
    // Raw, unescaped bytes, the first two of a three-byte UTF-8 character. Here the whole read
    // gives nothing, not just this one pair.
    notAscii.setHTTPBody(Bytes{'a', '=', 0xE4, 0xBA});
    EXPECT_FALSE(Oa1ParameterAdditions::parameters(notAscii));
}

}  // namespace
}  // namespace velora::app
