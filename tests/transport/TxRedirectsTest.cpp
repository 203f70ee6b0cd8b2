/*
 * Checks the rules for following an HTTP redirect: which replies count, whether the method is
 * kept, which headers survive, and when to stop. The options are shared with the caller, so a
 * change made after construction affects the next question. For the chain itself, begin resolves a
 * Location and takeNext then counts it against the limit.
 */
#include "transport/TxRedirects.h"

#include <gtest/gtest.h>

using namespace velora::transport;

namespace {

DictRef headers(std::initializer_list<std::pair<const char*, const char*>> fields) {
    auto dict = Dict::make();
    for (const auto& [name, value] : fields) dict->set(name, Value(value));
    return dict;
}

}  // namespace

TEST(TxRedirectsTest, OnlyRedirectStatusesWithALocationAreFollowed) {
    TxRedirectOptions options;
    TxRedirects redirects(options);
    // The lower-case name shows that the header is found without regard to case.
    auto elsewhere = headers({{"location", "/next"}});
    for (int status : {301, 302, 303, 307}) EXPECT_EQ(redirects.locationToFollow(status, elsewhere), "/next") << status;
    for (int status : {200, 304, 308}) EXPECT_FALSE(redirects.locationToFollow(status, elsewhere)) << status;
    EXPECT_FALSE(redirects.locationToFollow(302, headers({})));
    options.shouldRedirect = false;
    EXPECT_FALSE(redirects.locationToFollow(302, elsewhere));
}

TEST(TxRedirectsTest, OnlyA307OrTheRfc2616BehaviourKeepTheMethod) {
    TxRedirectOptions options;
    TxRedirects redirects(options);
    EXPECT_TRUE(redirects.keepsMethod(307));
    EXPECT_FALSE(redirects.keepsMethod(302));
    // The setting makes 301 and 302 keep the method, but a 303 still changes it.
    options.shouldUseRFC2616RedirectBehaviour = true;
    EXPECT_TRUE(redirects.keepsMethod(301));
    EXPECT_TRUE(redirects.keepsMethod(302));
    EXPECT_FALSE(redirects.keepsMethod(303));
}

TEST(TxRedirectsTest, AGetKeepsOnlyTheAgentAndAccept) {
    auto sent = headers({{"user-agent", "Velora"}, {"Accept", "*/*"}, {"Cookie", "a=1"}, {"X-Token", "t"}});
    DictRef kept = TxRedirects::headersKeptForGet(sent);
    // The kept fields come out under their standard spelling, although the agent was sent as
    // "user-agent".
    EXPECT_EQ(kept->keys(), (std::vector<std::string>{"User-Agent", "Accept"}));
    EXPECT_EQ(kept->get("User-Agent").string(), "Velora");

    TxRedirects::removeCookie(sent);
    EXPECT_FALSE(sent->contains("Cookie"));
}

TEST(TxRedirectsTest, ALocationIsReadAgainstTheCurrentURLAndTenAreTaken) {
    TxRedirectOptions options;
    TxRedirects redirects(options);
    // The last segment y is dropped, leaving /a/x/, and ".." then climbs to /a/, which gives
    // /a/b/c?d. Host and port come from the current URL.
    redirects.begin("../b/c?d", Url::parse("http://host:8080/a/x/y"));
    EXPECT_TRUE(redirects.needsRedirect());
    EXPECT_EQ(redirects.redirectURL()->absoluteString(), "http://host:8080/a/b/c?d");
    // A location that cannot be parsed leaves no redirect URL.
    redirects.begin("http://[bad", std::nullopt);
    EXPECT_FALSE(redirects.redirectURL());

    for (int taken = 1; taken <= TxRedirects::kMaxRedirects; ++taken) EXPECT_TRUE(redirects.takeNext()) << taken;
    EXPECT_FALSE(redirects.needsRedirect());
    EXPECT_FALSE(redirects.takeNext());
    // The refused call is counted too: ten taken and one refused make 11.
    EXPECT_EQ(redirects.redirectCount(), 11);
}
