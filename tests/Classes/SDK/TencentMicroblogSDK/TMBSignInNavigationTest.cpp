/*
 * Feeds addresses to decide() together with a redirect address and a service base, and checks the
 * action and the grant that come back. An address on the redirect can yield a grant, one under the
 * service base can be loaded, and the others are refused. Each call passes all three addresses
 * anew, so a row can be added anywhere in the table.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBSignInNavigation.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

using Action = TMBSignInNavigation::Action;

constexpr const char* kTencentRedirect = "http://127.0.0.1:8080/mb/site";
// Matched by whole path segments: /mb/tencent and /mb/tencent/cgi-bin/... load, while /mb/tencentx
// is refused although it begins with the same characters.
constexpr const char* kTencent = "https://127.0.0.1:8443/mb/tencent";

TEST(TMBSignInNavigationTest, TheGrantComesOnlyFromTheRedirectsFragment) {
    struct Case {
        std::string address;
        Action action;
        // Empty unless the action is TakeGrant: a refused address must not hand out the token it
        // carried.
        std::string grant;
    };
    const std::string longValue(100000, 'a');
    // The scheme matches in either case, but the path is compared as written: /MB/site and
    // /mb/%73ite are both refused. The grant is what follows the first #, so
    // ?x=1#a=1#access_token=T gives a=1#access_token=T. A redirect whose fragment is an error is
    // loaded, with no grant.
    const Case cases[] = {
        {"http://127.0.0.1:8080/mb/site#access_token=T&openid=O", Action::TakeGrant, "access_token=T&openid=O"},
        {"HTTP://127.0.0.1:8080/mb/site#access_token=T", Action::TakeGrant, "access_token=T"},
        {"http://127.0.0.1:8080/mb/site?x=1#a=1#access_token=T", Action::TakeGrant, "a=1#access_token=T"},
        {"http://127.0.0.1:8080/mb/site?a?b#access_token=T", Action::TakeGrant, "access_token=T"},
        {"http://127.0.0.1:8080/mb/site#access_token=" + longValue, Action::TakeGrant, "access_token=" + longValue},
        // No "#": nothing taken, and the token is not loaded either.
        {"http://127.0.0.1:8080/mb/site?access_token=T", Action::Refuse, ""},
        {"http://127.0.0.1:8080/mb/site#error=access_denied", Action::Load, ""},
        {"http://127.0.0.1:8080/mb/site/", Action::Refuse, ""},
        {"http://127.0.0.1:8080/mb/sitex#access_token=T", Action::Refuse, ""},
        {"http://127.0.0.1:8081/mb/site#access_token=T", Action::Refuse, ""},
        {"https://127.0.0.1:8080/mb/site#access_token=T", Action::Refuse, ""},
        {"http://localhost:8080/mb/site#access_token=T", Action::Refuse, ""},
        {"http://user@127.0.0.1:8080/mb/site#access_token=T", Action::Refuse, ""},
        {"http://@127.0.0.1:8080/mb/site#access_token=T", Action::Refuse, ""},
        {"http://127.0.0.1:8080/MB/site#access_token=T", Action::Refuse, ""},
        {"http://127.0.0.1:8080/mb/%73ite#access_token=T", Action::Refuse, ""},
        {"http://127.0.0.1:8080/mb/site#access_token=%zz", Action::Refuse, ""},
        {"http://evil.example/?u=http://127.0.0.1:8080/mb/site#access_token=T", Action::Refuse, ""},
        {"https://127.0.0.1:8443/mb/tencent/cgi-bin/oauth2/authorize/ios?client_id=1", Action::Load, ""},
        {"https://127.0.0.1:8443/mb/tencent", Action::Load, ""},
        {"https://127.0.0.1:8443/mb/tencentx/cgi-bin", Action::Refuse, ""},
        {"https://127.0.0.1:8443/mb/tencent/x#access_token=T", Action::Refuse, ""},
        {"https://127.0.0.1:8443/mb/sina/2/oauth2/authorize", Action::Refuse, ""},
        {"http://127.0.0.1:8443/mb/tencent/cgi-bin", Action::Refuse, ""},
        {"about:blank", Action::Refuse, ""},
        {"", Action::Refuse, ""},
        {"%", Action::Refuse, ""},
        {std::string("http://127.0.0.1:8080/mb/site#access_token=\xff\xfe"), Action::Refuse, ""},
    };
    for (const Case& c : cases) {
        const auto decision = TMBSignInNavigation::decide(c.address, kTencentRedirect, kTencent);
        // Cut to 120 characters so that a failure on the row with the 100,000-character token
        // stays readable.
        EXPECT_EQ(decision.action, c.action) << c.address.substr(0, 120);
        EXPECT_EQ(decision.grant, c.grant) << c.address.substr(0, 120);
    }
}

TEST(TMBSignInNavigationTest, DefaultPortsCompareEqual) {
    EXPECT_EQ(TMBSignInNavigation::decide("http://site.example:80/cb#access_token=T", "http://site.example/cb",
                                          "https://t.example")
                  .action,
              Action::TakeGrant);
    // Neither the host's capital T nor the explicit 443 makes a difference, and a base without a
    // path admits /any/page.
    EXPECT_EQ(TMBSignInNavigation::decide("https://T.example:443/any/page", "http://site.example/cb",
                                          "https://t.example")
                  .action,
              Action::Load);
}

}  // namespace
}  // namespace velora::app
