/*
 * Takes a snapshot of the kernel's IPv4 routes over netlink and finds the one that applies to an
 * address. load turns each message of the dump into a Route, dropping those of other tables or
 * types, and gives nothing when the dump fails. lookup then works on that snapshot alone, so later
 * route changes need a new load. A route found may be one that refuses traffic, so callers have to
 * look at its type.
 */
#include "platform/net/RouteTable.h"

#include <linux/rtnetlink.h>

#include <cstring>

#include "platform/net/NetlinkSocket.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

bool isKeptTable(std::uint32_t table) { return table == RT_TABLE_LOCAL || table == RT_TABLE_MAIN; }

// Routes that carry traffic or explicitly refuse it; broadcast, multicast
// and anycast entries say nothing about reaching a host.
bool isKeptType(std::uint8_t type) {
    return type == RTN_UNICAST || type == RTN_LOCAL || type == RTN_UNREACHABLE || type == RTN_BLACKHOLE ||
           type == RTN_PROHIBIT;
}

// Copies the bytes instead of casting the pointer, so alignment does not matter. The attribute
// must carry at least four bytes.
std::uint32_t attributeU32(const rtattr* attribute) {
    std::uint32_t value;
    std::memcpy(&value, RTA_DATA(attribute), sizeof value);
    return value;
}

std::optional<Route> routeFromMessage(const nlmsghdr& message) {
    if (message.nlmsg_type != RTM_NEWROUTE) return std::nullopt;
    const auto* header = static_cast<const rtmsg*>(NLMSG_DATA(&message));
    if (header->rtm_family != AF_INET || !isKeptType(header->rtm_type)) return std::nullopt;
    Route route;
    route.prefixLength = header->rtm_dst_len;
    route.type = header->rtm_type;
    route.linkDown = (header->rtm_flags & RTNH_F_LINKDOWN) != 0;
    std::uint32_t table = header->rtm_table;
    int length = static_cast<int>(RTM_PAYLOAD(&message));
    for (const rtattr* attribute = RTM_RTA(header); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        switch (attribute->rta_type) {
            case RTA_DST: route.destination = attributeU32(attribute); break;
            // The header has just eight bits for the table, so the 32-bit attribute replaces it
            // when present.
            case RTA_TABLE: table = attributeU32(attribute); break;
            case RTA_PRIORITY: route.metric = attributeU32(attribute); break;
            case RTA_OIF: route.interfaceIndex = static_cast<int>(attributeU32(attribute)); break;
            case RTA_GATEWAY: route.viaGateway = true; break;
            default: break;
        }
    }
    if (!isKeptTable(table)) return std::nullopt;
    // Nothing is lost here: the two tables kept are 255 and 254.
    route.table = static_cast<std::uint8_t>(table);
    return route;
}

bool covers(const Route& route, in_addr_t address) {
    // A default route has to be answered first, because shifting a 32-bit value by 32 is
    // undefined.
    if (route.prefixLength == 0) return true;
    std::uint32_t mask = ~std::uint32_t{0} << (32 - route.prefixLength);
    // The mask is in host byte order, so both addresses are converted to it. A prefix of 24 gives
    // the mask 0xFFFFFF00.
    return (ntohl(address) & mask) == (ntohl(route.destination) & mask);
}

// The longer prefix wins, then the lower metric; on a full tie the route listed first stays.
bool isBetter(const Route& candidate, const Route* best) {
    if (!best) return true;
    if (candidate.prefixLength != best->prefixLength) return candidate.prefixLength > best->prefixLength;
    return candidate.metric < best->metric;
}

}  // namespace

std::optional<RouteTable> RouteTable::load() {
    NetlinkSocket socket;
    std::vector<Route> routes;
    bool answered = socket.dump(RTM_GETROUTE, [&](const nlmsghdr& message) {
        if (auto route = routeFromMessage(message)) routes.push_back(*route);
    });
    if (!answered) return std::nullopt;
    return RouteTable(std::move(routes));
}

const Route* RouteTable::lookup(in_addr_t address) const {
    const Route* local = lookupInTable(address, RT_TABLE_LOCAL);
    // A match in the local table wins even when the main table has a longer prefix.
    return local ? local : lookupInTable(address, RT_TABLE_MAIN);
}

// The pointer returned points into routes_ and is good no longer than this table; null means that
// no usable route covers the address.
const Route* RouteTable::lookupInTable(in_addr_t address, std::uint8_t table) const {
    const Route* best = nullptr;
    for (const auto& route : routes_) {
        if (route.table == table && !route.linkDown && covers(route, address) && isBetter(route, best)) best = &route;
    }
    return best;
}

}  // namespace velora::platform::net
