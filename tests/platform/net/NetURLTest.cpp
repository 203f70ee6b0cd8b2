/*
 * Checks how NetURL splits an address into parts and resolves references against it, from an
 * absolute path to a bare query.
 */
#include "platform/net/NetURL.h"

#include <gtest/gtest.h>

TEST(NetURLTest, PartsAndResolution) {
    NetURL url("https://host.example/dir/file?x=1");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "host.example");
    // 0 stands for a port the address does not write; effectivePort() then fills in 443 for https.
    EXPECT_EQ(url.port(), 0);
    EXPECT_EQ(url.effectivePort(), 443);
    struct Case {
        const char* reference;
        const char* resolved;
    } cases[] = {{"/other", "https://host.example/other"},
                 {"sibling", "https://host.example/dir/sibling"},
                 {"http://else:81/x", "http://else:81/x"},
                 {"?y=2", "https://host.example/dir/file?y=2"}};
    for (const auto& c : cases) EXPECT_EQ(url.resolve(c.reference).absoluteString(), c.resolved) << c.reference;
}
