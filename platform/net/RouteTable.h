#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// One IPv4 route of the kernel's local or main table.
struct Route {
    in_addr_t destination = 0;  // network byte order
    int prefixLength = 0;
    std::uint8_t table = 0;     // RT_TABLE_LOCAL or RT_TABLE_MAIN
    std::uint8_t type = 0;      // RTN_UNICAST, RTN_LOCAL, RTN_UNREACHABLE ...
    std::uint32_t metric = 0;
    int interfaceIndex = 0;
    bool viaGateway = false;
    bool linkDown = false;
};

// A snapshot of the IPv4 routes, and the route the kernel's default rules
// would take to an address: the local table first, then the main table, the
// longest prefix and then the lowest metric winning. Routes whose link is
// down are passed over.
class RouteTable {
public:
    explicit RouteTable(std::vector<Route> routes) : routes_(std::move(routes)) {}

    // The kernel's current routes; nothing when the kernel cannot be asked.
    static std::optional<RouteTable> load();

    // The chosen route, or nullptr when none matches. A route of a type that
    // refuses traffic (unreachable, blackhole, prohibit) is returned as such.
    const Route* lookup(in_addr_t address) const;

private:
    std::vector<Route> routes_;

    const Route* lookupInTable(in_addr_t address, std::uint8_t table) const;
};

}  // namespace velora::platform::net
