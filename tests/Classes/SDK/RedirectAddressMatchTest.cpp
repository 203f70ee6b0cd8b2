/*
 * Checks which addresses count as the redirect address of a sign-in. A table of addresses is
 * compared with one redirect, followed by pairs that vary the redirect itself. Query and fragment
 * play no part in the match, but a malformed one still spoils it.
 */
#include "Classes/SDK/RedirectAddressMatch.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

using Result = RedirectAddressMatch::Result;

TEST(RedirectAddressMatchTest, SchemeHostPortAndPathMustBeTheRedirects) {
    const std::string redirect = "http://Site.test/cb";
    struct Row {
        std::string address;
        Result result;
    };
    const std::vector<Row> rows = {
        {"http://site.test/cb?code=1", Result::Same},
        {"HTTP://SITE.TEST:80/cb#code=1", Result::Same},
        {"http://site.test/cb", Result::Same},
        {"http://site.test/CB?code=1", Result::Different},
        {"http://site.test/cb/?code=1", Result::Different},
        {"http://site.test/c%62?code=1", Result::Different},
        {"http://site.test:8080/cb", Result::Different},
        {"https://site.test/cb", Result::Different},
        {"http://site.test.evil/cb", Result::Different},
        {"http://evil/cb?http://site.test/cb", Result::Different},
        {"http://site.test@evil/cb", Result::Different},
        {"http://user@site.test/cb", Result::SameWithUserInfo},
        {"http://u:p@site.test/cb", Result::SameWithUserInfo},
        {"http://@site.test/cb", Result::SameWithUserInfo},
        // Texts that are no URL match nothing.
        {"", Result::Different},
        {"http://site.test/cb?code=%zz", Result::Different},
        {"http://site.test/cb?code=%", Result::Different},
        {"http://site.test:99999/cb", Result::Different},
        {"http://site.test/cb?code=\xFF", Result::Different},
        {"site.test/cb", Result::Different},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(RedirectAddressMatch::compare(row.address, redirect), row.result);
    }
    // The default port may be spelled out on the redirect's side too.
    EXPECT_EQ(RedirectAddressMatch::compare("https://h/cb", "https://h:443/cb"), Result::Same);
    // A redirect without a host (the bare "http://") is nobody's.
    EXPECT_EQ(RedirectAddressMatch::compare("http://", "http://"), Result::Different);
    EXPECT_EQ(RedirectAddressMatch::compare("http://h/cb", "not a url"), Result::Different);
}

}  // namespace
}  // namespace velora::app
