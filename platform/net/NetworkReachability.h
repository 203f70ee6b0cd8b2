#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkFlagsSource.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// A handle on whether a host name or an IPv4 address can be reached, with the
// flags read afresh from the NetworkFlagsSource current when it was made.
// Given a callback and scheduled on a run loop, it calls the callback there,
// with the new flags, each time they differ from the flags last seen.
//
// Thread-safe. The callback runs on the scheduled loop's thread; once
// unscheduleFromRunLoop() or the destructor returns it is not called again,
// except by a delivery already under way on that thread.
class NetworkReachability : public std::enable_shared_from_this<NetworkReachability> {
public:
    using Callback = std::function<void(std::uint32_t flags)>;

    // Nothing for an empty name.
    static std::shared_ptr<NetworkReachability> createWithName(const std::string& hostName);
    // Nothing unless the address is of the IPv4 family.
    static std::shared_ptr<NetworkReachability> createWithAddress(const sockaddr_in& address);

    ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    // False when the flags cannot be read.
    bool getFlags(std::uint32_t& flags) const;
    // An empty callback removes the current one.
    bool setCallback(Callback callback);
    // False when already scheduled or when changes cannot be watched.
    bool scheduleWithRunLoop(RunLoop& loop, const std::string& mode);
    // False unless scheduled on that loop in that mode.
    bool unscheduleFromRunLoop(RunLoop& loop, const std::string& mode);

private:
    explicit NetworkReachability(ReachabilityTarget target);

    const ReachabilityTarget target_;
    NetworkFlagsSource& source_;
    mutable std::mutex mutex_;
    Callback callback_;
    RunLoop* loop_ = nullptr;
    std::string mode_;
    int watchId_ = 0;
    std::uint32_t lastFlags_ = 0;

    void flagsMayHaveChanged();
    // The callback to call for `flags`, empty when they are not news.
    Callback takeChange(std::uint32_t flags);
};

}  // namespace velora::platform::net
