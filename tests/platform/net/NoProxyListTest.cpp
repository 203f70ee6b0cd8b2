/*
 * Checks how a no_proxy value is split into entries and when those entries let a host and port
 * bypass the proxy.
 */
#include <gtest/gtest.h>

#include "platform/net/NoProxyList.h"

using namespace velora::platform::net;

TEST(NoProxyListTest, SplitsOnCommasAndBlanks) {
    // Neighbouring separators, such as the two commas and the tab here, yield no empty entries.
    EXPECT_EQ(NoProxyList::split(" a.com,b.org  c:81 ,,\t[::1]"),
              (std::vector<std::string>{"a.com", "b.org", "c:81", "[::1]"}));
    EXPECT_TRUE(NoProxyList::split(" , ").empty());
}

TEST(NoProxyListTest, MatchesHostsAsTheEnvironmentNamesThem) {
    struct Case {
        const char* noProxy;
        const char* host;
        int port;
        bool bypasses;
    };
    const Case cases[] = {
        {"example.com", "example.com", 80, true},
        {"example.com", "www.example.com", 80, true},
        {"example.com", "notexample.com", 80, false},
        {"example.com", "example.com.cn", 80, false},
        {".example.com", "example.com", 80, true},
        {".example.com", "a.b.example.com", 443, true},
        {"*.example.com", "www.example.com", 80, true},
        {"EXAMPLE.com", "Www.Example.COM", 80, true},
        {"example.com", "example.com.", 80, true},
        {"*", "anything.at.all", 8080, true},
        {"a.org, *", "other.net", 80, true},
        {"a.org,b.org", "b.org", 80, true},
        {"a.org,b.org", "c.org", 80, false},
        {"example.com:8080", "example.com", 8080, true},
        {"example.com:8080", "example.com", 80, false},
        {"10.0.0.1", "10.0.0.1", 80, true},
        {"10.0.0.1", "10.0.0.10", 80, false},
        {"[::1]", "[::1]", 80, true},
        {"::1", "[::1]", 80, true},
        {"[::1]:8080", "[::1]", 80, false},
        {"[::1]:8080", "[::1]", 8080, true},
        {"example.com:http", "example.com", 80, false},
        {"", "example.com", 80, false},
        {".", "example.com", 80, false},
    };
    for (const Case& c : cases) {
        NoProxyList list(NoProxyList::split(c.noProxy));
        EXPECT_EQ(list.matches(c.host, c.port), c.bypasses) << "no_proxy=" << c.noProxy << " host=" << c.host << ":"
                                                            << c.port;
    }
}
