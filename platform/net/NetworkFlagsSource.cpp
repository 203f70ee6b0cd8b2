#include "platform/net/NetworkFlagsSource.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/net/SystemNetworkFlagsSource.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

SystemNetworkFlagsSource& systemSource() {
    static SystemNetworkFlagsSource source;
    return source;
}

std::atomic<NetworkFlagsSource*>& currentSource() {
    static std::atomic<NetworkFlagsSource*> source{&systemSource()};
    return source;
}

}  // namespace

NetworkFlagsSource& NetworkFlagsSource::current() { return *currentSource().load(std::memory_order_acquire); }

void NetworkFlagsSource::install(std::shared_ptr<NetworkFlagsSource> source) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<NetworkFlagsSource>> keptAlive;
    std::lock_guard lock(mutex);
    if (source) keptAlive.push_back(source);
    currentSource().store(source ? source.get() : &systemSource(), std::memory_order_release);
}

}  // namespace velora::platform::net
