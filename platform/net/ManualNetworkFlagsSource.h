#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/NetworkFlagsSource.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Flags that a test sets by hand, the same for every target. Each change is
// posted to every watcher's run loop; a watcher removed before its loop runs
// the post is not called.
class ManualNetworkFlagsSource final : public NetworkFlagsSource {
public:
    explicit ManualNetworkFlagsSource(std::uint32_t flags) : flags_(flags) {}

    bool flagsFor(const ReachabilityTarget& target, std::uint32_t& flags) override;
    int watchChanges(RunLoop& loop, const std::string& mode, Task onChange) override;
    void unwatchChanges(int id) override;

    // Nothing makes the flags unreadable. Callable from any thread.
    void setFlags(std::optional<std::uint32_t> flags);

    // Installs a fresh manual source and returns it.
    static std::shared_ptr<ManualNetworkFlagsSource> install(std::uint32_t flags = kReachabilityFlagReachable);

private:
    struct Watch {
        RunLoop* loop;
        std::string mode;
        std::shared_ptr<Task> onChange;
    };
    std::mutex mutex_;
    std::optional<std::uint32_t> flags_;
    std::map<int, Watch> watches_;
    int nextWatchId_ = 1;

    bool isWatching(int id);
};

}  // namespace velora::platform::net
