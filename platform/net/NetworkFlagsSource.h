#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The reachability flags of the platform, with the platform's values.
enum ReachabilityFlag : std::uint32_t {
    kReachabilityFlagTransientConnection = 1,
    kReachabilityFlagReachable = 2,
    kReachabilityFlagConnectionRequired = 4,
    kReachabilityFlagConnectionOnTraffic = 8,
    kReachabilityFlagInterventionRequired = 16,
    kReachabilityFlagConnectionOnDemand = 32,
    kReachabilityFlagIsLocalAddress = 65536,
    kReachabilityFlagIsDirect = 131072,
    kReachabilityFlagIsWWAN = 262144,
};

// What a reachability handle asks about: a host by name, or else an IPv4
// address (network byte order; 0.0.0.0 stands for the default route).
struct ReachabilityTarget {
    std::string hostName;
    in_addr_t address = 0;
};

// Where reachability flags come from. The system source reads this machine's
// interfaces and routes; a test installs a ManualNetworkFlagsSource instead.
// Thread-safe.
class NetworkFlagsSource {
public:
    virtual ~NetworkFlagsSource() = default;

    // The flags for the target now; false when they cannot be read.
    virtual bool flagsFor(const ReachabilityTarget& target, std::uint32_t& flags) = 0;
    // Calls `onChange` on `loop`, in `mode`, whenever the network setup may
    // have changed; answers an id for unwatchChanges, or 0 on failure.
    virtual int watchChanges(RunLoop& loop, const std::string& mode, Task onChange) = 0;
    virtual void unwatchChanges(int id) = 0;

    static NetworkFlagsSource& current();
    // Installs a source for the whole process; nullptr restores the system
    // source. Installed sources stay alive until the process ends.
    static void install(std::shared_ptr<NetworkFlagsSource> source);
};

}  // namespace velora::platform::net
