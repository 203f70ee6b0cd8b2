#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/NetworkReachability.h"
#include "transport/Namespace.h"

namespace velora::transport {

enum NetworkStatus : int {
    ReachabilityStatusNone = 0,
    ReachabilityStatusWWAN = 1,
    ReachabilityStatusWiFi = 2,
};

inline constexpr char kNetworkReachabilityChangedNotification[] = "NetworkReachabilityChangedNotification";

// Whether the network can be reached, and how: not at all, over the cellular
// (WWAN) network or over Wi-Fi, for a host name, an IPv4 address, the default
// route ("InternetConnection") or the link-local network
// ("LocalWiFiConnection"). Every query reads the flags afresh.
//
// Once its notifier is started, each change of the flags posts
// kNetworkReachabilityChangedNotification, with this object as the sender, on
// the default notification center, from the run loop of the thread that
// started the notifier. The notifier needs the object to be owned by a
// shared_ptr; it stops when the object goes away.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    static constexpr const char* kInternetConnectionKey = "InternetConnection";
    static constexpr const char* kLocalWiFiConnectionKey = "LocalWiFiConnection";

    // Nothing when the platform cannot make the handle.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& hostAddress);
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
    // The four bytes of an IPv4 field in memory order, as dotted decimals.
    static std::string makeAddressKey(in_addr_t address);

    explicit Reachability(std::shared_ptr<NetworkReachability> reachabilityRef);

    std::string key() const;
    void setKey(const std::string& key);

    // True when the callback is installed and scheduled on this thread's run
    // loop in the default mode.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    NetworkStatus networkStatusForFlags(std::uint32_t flags) const;
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // 0 when the flags cannot be read.
    std::uint32_t reachabilityFlags() const;
    bool isEqual(const Reachability& other) const;

private:
    mutable std::mutex keyMutex_;
    std::string key_;
    const std::shared_ptr<NetworkReachability> reachabilityRef_;
    bool localWiFi_ = false;

    static std::shared_ptr<Reachability> reachabilityForAddress(in_addr_t address, const std::string& key);
};

}  // namespace velora::transport
