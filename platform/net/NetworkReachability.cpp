#include "platform/net/NetworkReachability.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

NetworkReachability::NetworkReachability(ReachabilityTarget target)
    : target_(std::move(target)), source_(NetworkFlagsSource::current()) {}

NetworkReachability::~NetworkReachability() {
    if (watchId_) source_.unwatchChanges(watchId_);
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithName(const std::string& hostName) {
    if (hostName.empty()) return nullptr;
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(ReachabilityTarget{hostName, 0}));
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr_in& address) {
    if (address.sin_family != AF_INET) return nullptr;
    return std::shared_ptr<NetworkReachability>(new NetworkReachability(ReachabilityTarget{"", address.sin_addr.s_addr}));
}

bool NetworkReachability::getFlags(std::uint32_t& flags) const { return source_.flagsFor(target_, flags); }

bool NetworkReachability::setCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
    return true;
}

bool NetworkReachability::scheduleWithRunLoop(RunLoop& loop, const std::string& mode) {
    std::uint32_t flags = 0;
    getFlags(flags);
    std::lock_guard lock(mutex_);
    if (loop_) return false;
    std::weak_ptr<NetworkReachability> weakSelf = weak_from_this();
    watchId_ = source_.watchChanges(loop, mode, [weakSelf] {
        if (auto self = weakSelf.lock()) self->flagsMayHaveChanged();
    });
    if (!watchId_) return false;
    loop_ = &loop;
    mode_ = mode;
    lastFlags_ = flags;
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(RunLoop& loop, const std::string& mode) {
    std::lock_guard lock(mutex_);
    if (loop_ != &loop || mode_ != mode) return false;
    source_.unwatchChanges(watchId_);
    watchId_ = 0;
    loop_ = nullptr;
    return true;
}

void NetworkReachability::flagsMayHaveChanged() {
    std::uint32_t flags = 0;
    getFlags(flags);
    if (auto callback = takeChange(flags)) callback(flags);
}

NetworkReachability::Callback NetworkReachability::takeChange(std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    if (!loop_ || flags == lastFlags_) return nullptr;
    lastFlags_ = flags;
    return callback_;
}

}  // namespace velora::platform::net
