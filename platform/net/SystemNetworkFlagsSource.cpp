/*
 * Answers whether an IPv4 target can be reached, and how, from the kernel's routes and interface
 * flags. flagsFor() resolves the name, looks up the route in a fresh snapshot and derives the
 * flags from it. Separately, watchChanges() ties a netlink socket to a run loop so that callers
 * hear when the answer may have changed; the mutex guards the table of these watches.
 */
#include "platform/net/SystemNetworkFlagsSource.h"

#include <fnmatch.h>
#include <ifaddrs.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>

#include <cstdlib>
#include <sstream>

#include "platform/net/NetlinkSocket.h"
#include "platform/net/RouteTable.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// Changes to links, IPv4 addresses and IPv4 routes can each alter what flagsFor() answers.
constexpr std::uint32_t kChangeGroups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;

bool resolveIPv4(const std::string& hostName, in_addr_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &results) != 0 || !results) return false;
    // Only the first address is used; the hints limit the results to IPv4.
    address = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(results);
    return true;
}

// The interface's flags (IFF_*), 0 when it is not there.
unsigned interfaceFlags(const std::string& name) {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return 0;
    unsigned flags = 0;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // getifaddrs lists an interface once per address, so several entries can carry the same
        // name.
        if (name == entry->ifa_name) flags |= entry->ifa_flags;
    }
    ::freeifaddrs(interfaces);
    return flags;
}

std::string interfaceName(int index) {
    char name[IF_NAMESIZE] = {};
    // An empty name stands for an index that is not positive or no longer exists.
    return index > 0 && ::if_indextoname(static_cast<unsigned>(index), name) ? name : "";
}

}  // namespace

bool SystemNetworkFlagsSource::flagsFor(const ReachabilityTarget& target, std::uint32_t& flags) {
    // Used only when the target has no host name; otherwise the resolved address replaces it.
    in_addr_t address = target.address;
    if (!target.hostName.empty() && !resolveIPv4(target.hostName, address)) {
        flags = 0;  // a name that does not resolve cannot be reached
        return true;
    }
    auto routes = RouteTable::load();
    // False means the routes could not be read, unlike a true result with flags 0, which means
    // unreachable.
    if (!routes) return false;
    flags = flagsForRoute(routes->lookup(address));
    return true;
}

std::uint32_t SystemNetworkFlagsSource::flagsForRoute(const Route* route) {
    // Route types that refuse traffic count as unreachable, like having no route.
    if (!route || (route->type != RTN_UNICAST && route->type != RTN_LOCAL)) return 0;
    std::string name = interfaceName(route->interfaceIndex);
    if (!name.empty()) {
        unsigned state = interfaceFlags(name);
        // IFF_UP is the administrative setting and IFF_RUNNING the working link; both are needed.
        if ((state & IFF_UP) == 0 || (state & IFF_RUNNING) == 0) return 0;
    }
    std::uint32_t flags = kReachabilityFlagReachable;
    if (route->type == RTN_LOCAL) flags |= kReachabilityFlagIsLocalAddress | kReachabilityFlagIsDirect;
    // A unicast route without a gateway leads to a host on the attached network, while one through
    // a gateway is reachable but not direct.
    if (route->type == RTN_UNICAST && !route->viaGateway) flags |= kReachabilityFlagIsDirect;
    if (isCellularInterface(name)) flags |= kReachabilityFlagIsWWAN;
    return flags;
}

bool SystemNetworkFlagsSource::isCellularInterface(const std::string& name) {
    if (name.empty()) return false;
    // When set, the variable replaces the default list, and an empty value leaves no cellular
    // interfaces.
    const char* setting = std::getenv(kCellularInterfacesVariable);
    std::istringstream patterns(setting ? setting : kDefaultCellularInterfaces);
    for (std::string pattern; std::getline(patterns, pattern, ',');) {
        // Shell-style matching: a list "ab*,cd0" accepts "ab1" and "cd0" but not "cd1".
        if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    }
    return false;
}

int SystemNetworkFlagsSource::watchChanges(RunLoop& loop, const std::string& mode, Task onChange) {
    auto socket = std::make_shared<NetlinkSocket>(kChangeGroups);
    if (!socket->isOpen()) return 0;
    int sourceId = loop.watch(
        socket->fd(), POLLIN,
        [socket, onChange = std::move(onChange)](short) {
            // Emptied before onChange runs, so the socket does not stay readable for old messages
            // and a change during the callback wakes the loop again.
            socket->drain();
            onChange();
        },
        {mode});
    std::lock_guard lock(mutex_);
    watches_.emplace(nextWatchId_, Watch{&loop, sourceId});
    return nextWatchId_++;
}

void SystemNetworkFlagsSource::unwatchChanges(int id) {
    std::lock_guard lock(mutex_);
    // An unknown id is ignored, including the 0 that watchChanges() returns on failure.
    auto found = watches_.find(id);
    if (found == watches_.end()) return;
    found->second.loop->unwatch(found->second.sourceId);
    watches_.erase(found);
}

}  // namespace velora::platform::net
