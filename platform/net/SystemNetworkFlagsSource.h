#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/net/NetworkFlagsSource.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

struct Route;

// Reachability flags from this machine's IPv4 routes and interfaces. A target
// is reachable when a route leads to it over an interface that is up and
// running; through no gateway it is direct, to an own address also local; an
// interface whose name matches the cellular setting makes it WWAN.
//
// The cellular setting is the environment variable VELORA_CELLULAR_INTERFACES:
// comma-separated shell patterns of interface names, "wwan*,rmnet*,ppp*" when
// it is not set.
//
// A host name is resolved on every read of its flags, which may wait on DNS:
// read such flags off the main thread. Changes are heard through the kernel's
// routing announcements (links, IPv4 addresses and routes).
class SystemNetworkFlagsSource final : public NetworkFlagsSource {
public:
    static constexpr const char* kCellularInterfacesVariable = "VELORA_CELLULAR_INTERFACES";
    static constexpr const char* kDefaultCellularInterfaces = "wwan*,rmnet*,ppp*";

    bool flagsFor(const ReachabilityTarget& target, std::uint32_t& flags) override;
    int watchChanges(RunLoop& loop, const std::string& mode, Task onChange) override;
    void unwatchChanges(int id) override;

    static bool isCellularInterface(const std::string& name);

private:
    struct Watch {
        RunLoop* loop;
        int sourceId;
    };
    std::mutex mutex_;
    std::map<int, Watch> watches_;
    int nextWatchId_ = 1;

    static std::uint32_t flagsForRoute(const Route* route);
};

}  // namespace velora::platform::net
