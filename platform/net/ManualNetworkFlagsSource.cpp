/*
 * Keeps one optional flags value and a table of watchers under one mutex; setFlags() stores the
 * value, then posts a call to each watcher's run loop.
 */
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

bool ManualNetworkFlagsSource::flagsFor(const ReachabilityTarget&, std::uint32_t& flags) {
    std::lock_guard lock(mutex_);
    // With no value set, the caller's `flags` is left untouched.
    if (!flags_) return false;
    flags = *flags_;
    return true;
}

int ManualNetworkFlagsSource::watchChanges(RunLoop& loop, const std::string& mode, Task onChange) {
    std::lock_guard lock(mutex_);
    // The task is shared so that a call already posted can still hold it after the watch is
    // erased.
    watches_.emplace(nextWatchId_, Watch{&loop, mode, std::make_shared<Task>(std::move(onChange))});
    return nextWatchId_++;
}

void ManualNetworkFlagsSource::unwatchChanges(int id) {
    std::lock_guard lock(mutex_);
    watches_.erase(id);
}

bool ManualNetworkFlagsSource::isWatching(int id) {
    std::lock_guard lock(mutex_);
    return watches_.count(id) != 0;
}

void ManualNetworkFlagsSource::setFlags(std::optional<std::uint32_t> flags) {
    std::lock_guard lock(mutex_);
    flags_ = flags;
    for (const auto& [id, watch] : watches_) {
        watch.loop->post(
            [this, id = id, onChange = watch.onChange] {
                // isWatching() has released the mutex by the time the task runs, so the task may
                // itself call flagsFor() or unwatchChanges().
                if (isWatching(id)) (*onChange)();
            },
            {watch.mode});
    }
}

std::shared_ptr<ManualNetworkFlagsSource> ManualNetworkFlagsSource::install(std::uint32_t flags) {
    auto source = std::make_shared<ManualNetworkFlagsSource>(flags);
    NetworkFlagsSource::install(source);
    return source;
}

}  // namespace velora::platform::net
