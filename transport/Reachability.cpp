/*
 * Tells whether and how a target can be reached, by turning the platform's reachability flags into
 * one of three states. The factory functions make a handle for a host or address, wrap it and give
 * it a key that serves for comparison. Queries read the flags from that handle, and the status
 * ones pass them through networkStatusForFlags. startNotifier hooks the same handle to a run loop,
 * so that changes are posted as notifications.
 */
#include "transport/Reachability.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kAddressKeyFormat = "%d.%d.%d.%d";
// 169.254.0.0, the link-local network.
constexpr in_addr_t kLinkLocalNetwork = 0xA9FE0000;

void ReachabilityChangedCallback(Reachability& reachability) {
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification, &reachability);
}

bool hasFlag(std::uint32_t flags, ReachabilityFlag flag) { return (flags & flag) != 0; }

}  // namespace

Reachability::Reachability(std::shared_ptr<NetworkReachability> reachabilityRef)
    : reachabilityRef_(std::move(reachabilityRef)) {}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    auto handle = NetworkReachability::createWithName(hostName);
    if (!handle) return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(handle));
    reachability->setKey(hostName);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& hostAddress) {
    auto handle = NetworkReachability::createWithAddress(hostAddress);
    if (!handle) return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(handle));
    reachability->setKey(makeAddressKey(hostAddress.sin_addr.s_addr));
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForAddress(in_addr_t address, const std::string& key) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = address;
    auto reachability = reachabilityWithAddress(socketAddress);
    if (reachability) reachability->setKey(key);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return reachabilityForAddress(INADDR_ANY, kInternetConnectionKey);
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
    // sin_addr holds network byte order, hence htonl: the bytes in memory become 169, 254, 0, 0 on
    // any machine.
    auto reachability = reachabilityForAddress(htonl(kLinkLocalNetwork), kLocalWiFiConnectionKey);
    if (reachability) reachability->localWiFi_ = true;
    return reachability;
}

std::string Reachability::makeAddressKey(in_addr_t address) {
    std::array<unsigned char, 4> bytes;
    std::memcpy(bytes.data(), &address, bytes.size());
    return format(kAddressKeyFormat, int{bytes[0]}, int{bytes[1]}, int{bytes[2]}, int{bytes[3]});
}

std::string Reachability::key() const {
    std::lock_guard lock(keyMutex_);
    return key_;
}

void Reachability::setKey(const std::string& key) {
    std::lock_guard lock(keyMutex_);
    key_ = key;
}

bool Reachability::startNotifier() {
    // This object holds the handle, which holds the callback, so a strong capture would form a
    // cycle and keep the object alive. An object that no shared_ptr owns has no weak reference to
    // give and is refused.
    std::weak_ptr<Reachability> weakSelf = weak_from_this();
    if (weakSelf.expired()) return false;
    bool installed = reachabilityRef_->setCallback([weakSelf](std::uint32_t) {
        if (auto self = weakSelf.lock()) ReachabilityChangedCallback(*self);
    });
    return installed && reachabilityRef_->scheduleWithRunLoop(RunLoop::current(), RunLoop::kDefaultMode);
}

// Works on the calling thread's run loop, so it has to be called on the thread that called
// startNotifier.
void Reachability::stopNotifier() { reachabilityRef_->unscheduleFromRunLoop(RunLoop::current(), RunLoop::kDefaultMode); }

NetworkStatus Reachability::currentReachabilityStatus() const {
    std::uint32_t flags = 0;
    return reachabilityRef_->getFlags(flags) ? networkStatusForFlags(flags) : ReachabilityStatusNone;
}

// The order of the tests matters: the local Wi-Fi case looks only at the direct flag, and WWAN is
// decided before the connection flags count.
NetworkStatus Reachability::networkStatusForFlags(std::uint32_t flags) const {
    if (!hasFlag(flags, kReachabilityFlagReachable)) return ReachabilityStatusNone;
    if (localWiFi_) return hasFlag(flags, kReachabilityFlagIsDirect) ? ReachabilityStatusWiFi : ReachabilityStatusNone;
    if (hasFlag(flags, kReachabilityFlagIsWWAN)) return ReachabilityStatusWWAN;
    // Reachable with just ConnectionRequired and TransientConnection gives None. Either of those
    // two alone gives WiFi, and so does the pair with a further flag such as ConnectionOnTraffic.
    std::uint32_t remaining =
        flags & ~std::uint32_t{kReachabilityFlagReachable | kReachabilityFlagIsLocalAddress | kReachabilityFlagIsDirect};
    if (remaining == (kReachabilityFlagConnectionRequired | kReachabilityFlagTransientConnection)) {
        return ReachabilityStatusNone;
    }
    if (hasFlag(flags, kReachabilityFlagTransientConnection) || remaining == 0) return ReachabilityStatusWiFi;
    return hasFlag(flags, kReachabilityFlagConnectionRequired) ? ReachabilityStatusWiFi : ReachabilityStatusNone;
}

std::uint32_t Reachability::reachabilityFlags() const {
    std::uint32_t flags = 0;
    // A failed read looks like no flags set, so the connection predicates below then answer false.
    return reachabilityRef_->getFlags(flags) ? flags : 0;
}

bool Reachability::isReachable() const { return currentReachabilityStatus() != ReachabilityStatusNone; }

bool Reachability::isReachableViaWWAN() const { return currentReachabilityStatus() == ReachabilityStatusWWAN; }

bool Reachability::isReachableViaWiFi() const { return currentReachabilityStatus() == ReachabilityStatusWiFi; }

bool Reachability::isConnectionRequired() const {
    return hasFlag(reachabilityFlags(), kReachabilityFlagConnectionRequired);
}

bool Reachability::isConnectionOnDemand() const {
    std::uint32_t flags = reachabilityFlags();
    return hasFlag(flags, kReachabilityFlagConnectionRequired) &&
           (flags & (kReachabilityFlagConnectionOnTraffic | kReachabilityFlagConnectionOnDemand)) != 0;
}

bool Reachability::isInterventionRequired() const {
    std::uint32_t flags = reachabilityFlags();
    return hasFlag(flags, kReachabilityFlagConnectionRequired) && hasFlag(flags, kReachabilityFlagInterventionRequired);
}

// Compares keys, not handles. key() locks one object at a time, so the two mutexes are never held
// together here.
bool Reachability::isEqual(const Reachability& other) const { return key() == other.key(); }

}  // namespace velora::transport
