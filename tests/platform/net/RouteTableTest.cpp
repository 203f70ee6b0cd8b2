#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/rtnetlink.h>

#include "platform/net/RouteTable.h"

using namespace velora::platform::net;

namespace {

in_addr_t ip(const char* dotted) { return inet_addr(dotted); }

Route route(const char* destination, int prefixLength, int interfaceIndex, std::uint8_t table = RT_TABLE_MAIN,
            std::uint8_t type = RTN_UNICAST) {
    Route r;
    r.destination = ip(destination);
    r.prefixLength = prefixLength;
    r.interfaceIndex = interfaceIndex;
    r.table = table;
    r.type = type;
    return r;
}

}  // namespace

TEST(RouteTableTest, PicksTheRouteTheKernelWould) {
    Route defaultRoute = route("0.0.0.0", 0, 1);
    defaultRoute.viaGateway = true;
    defaultRoute.metric = 100;
    Route backupDefault = route("0.0.0.0", 0, 2);
    backupDefault.metric = 600;
    Route downLink = route("198.51.100.0", 24, 3);
    downLink.linkDown = true;
    RouteTable table({backupDefault, defaultRoute, route("192.0.2.0", 24, 4), route("192.0.2.128", 25, 5), downLink,
                      route("203.0.113.0", 24, 0, RT_TABLE_MAIN, RTN_UNREACHABLE),
                      route("192.0.2.7", 32, 9, RT_TABLE_LOCAL, RTN_LOCAL)});

    struct Case {
        const char* address;
        int interfaceIndex;
    };
    for (const Case& c : {Case{"0.0.0.0", 1}, Case{"8.8.4.4", 1}, Case{"192.0.2.1", 4}, Case{"192.0.2.200", 5},
                          Case{"198.51.100.9", 1}, Case{"203.0.113.5", 0}, Case{"192.0.2.7", 9}}) {
        const Route* chosen = table.lookup(ip(c.address));
        ASSERT_NE(chosen, nullptr) << c.address;
        EXPECT_EQ(chosen->interfaceIndex, c.interfaceIndex) << c.address;
    }
    EXPECT_EQ(table.lookup(ip("203.0.113.5"))->type, RTN_UNREACHABLE);
    EXPECT_EQ(RouteTable({route("192.0.2.0", 24, 4)}).lookup(ip("8.8.4.4")), nullptr);
}

TEST(RouteTableTest, LoadsThisMachinesLoopbackRoute) {
    auto table = RouteTable::load();
    ASSERT_TRUE(table);
    const Route* loopback = table->lookup(ip("127.0.0.1"));
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->type, RTN_LOCAL);
    EXPECT_EQ(loopback->table, RT_TABLE_LOCAL);
}
