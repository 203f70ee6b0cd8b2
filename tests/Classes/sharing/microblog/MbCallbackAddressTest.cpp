/*
 * Runs two tables against MbCallbackAddress: one decides whether a returned address is the
 * expected callback, the other reads a single named value out of a parsed address's query. One
 * loop walks each table, and a failing comparison prints its address or query, so a new case needs
 * a row and no new code. The tests share no state.
 */
#include "Classes/sharing/microblog/MbCallbackAddress.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(MbCallbackAddress, OnlyTheExactCallbackMatches) {
    struct Row {
        const char* address;
        const char* expected;
        bool matches;
    };
    // Scheme and host match in whatever letter case, port 80 of http and 443 of https equal no
    // port, and what follows "?" or "#" is ignored. The path must be identical: "/" differs from
    // no path, and "/CB" from "/cb". User information on either side refuses the match, even an
    // empty one before "@".
    const Row rows[] = {
        {"oauth://127.0.0.1?oauth_token=t&oauth_verifier=v", "oauth://127.0.0.1", true},
        {"OAuth://127.0.0.1#x", "oauth://127.0.0.1", true},
        {"oauth://Site.Example?x", "oauth://site.example", true},
        {"http://site.example:80/cb?code=1", "http://site.example/cb", true},
        {"https://site.example/cb", "https://site.example:443/cb", true},
        {"other://127.0.0.1?oauth_token=t", "oauth://127.0.0.1", false},
        {"oauth://127.0.0.2?oauth_token=t", "oauth://127.0.0.1", false},
        {"oauth://127.0.0.1/?oauth_token=t", "oauth://127.0.0.1", false},
        {"oauth://127.0.0.1:8080?oauth_token=t", "oauth://127.0.0.1", false},
        {"http://site.example:8080/cb", "http://site.example/cb", false},
        {"http://site.example/CB", "http://site.example/cb", false},
        {"http://site.example/cb/more", "http://site.example/cb", false},
        {"oauth://me@127.0.0.1?oauth_token=t", "oauth://127.0.0.1", false},
        {"oauth://@127.0.0.1", "oauth://127.0.0.1", false},
        {"oauth://127.0.0.1", "oauth://me@127.0.0.1", false},
        {"not an address", "oauth://127.0.0.1", false},
        {"", "oauth://127.0.0.1", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MbCallbackAddress::matches(row.address, row.expected), row.matches) << row.address;
    }
}

TEST(MbCallbackAddress, QueryValuesOfMalformedTexts) {
    struct Row {
        std::string query;
        // nullopt means no usable value: the name is missing, has no "=", comes twice even with
        // equal values, or its escapes are broken or not UTF-8. An empty string is a value, as
        // "oauth_token=" shows.
        std::optional<std::string> token;
    };
    const std::string longValue(100000, 'a');
    const std::vector<Row> rows = {
        {"oauth_token=abc&oauth_verifier=123456", "abc"},
        {"oauth_verifier=1&oauth_token=a%2Bb%20c", "a+b c"},
        {"oauth_token", std::nullopt},
        {"oauth_token=a&oauth_token=a", std::nullopt},
        {"oauth_token=a&oauth_token=b", std::nullopt},
        {"oauth_token=%zz", std::nullopt},
        {"oauth_token=%", std::nullopt},
        {"oauth_token=%FF%FE", std::nullopt},
        {"oauth_token=", ""},
        {"oauth_token=a=b", "a=b"},
        {"x=1&&oauth_token=t&", "t"},
        {"oauth%5Ftoken=t", "t"},
        {"oauth_token=" + longValue, longValue},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto url = Url::parse("oauth://127.0.0.1?" + row.query);
        // Url::parse may refuse a row's text itself, which is right only for rows that expect no
        // token.
        if (!url) {
            EXPECT_FALSE(row.token) << "an address that does not parse never reaches the kit";
            continue;
        }
        EXPECT_EQ(MbCallbackAddress::queryValue(*url, "oauth_token"), row.token) << row.query.substr(0, 40);
    }
    // "#" and "?" twice: the query ends at the first "#".
    const auto twice = Url::parse("oauth://127.0.0.1?oauth_token=t?x#oauth_token=u#v");
    ASSERT_TRUE(twice);
    EXPECT_EQ(MbCallbackAddress::queryValue(*twice, "oauth_token"), "t?x");
}

}  // namespace
}  // namespace velora::app
