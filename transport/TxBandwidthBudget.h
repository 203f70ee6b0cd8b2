#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Clock.h"
#include "transport/Namespace.h"

namespace velora::transport {

class Reachability;

// The bandwidth budget that every request of the process shares: bytes are
// counted per one-second period by the run loop's clock, with a short history
// for an average. When a limit is in force (always, or only while the
// internet is reached over WWAN), overuse in a period sets a wake-up date
// until which read streams stay paused, and body reads are cut to what the
// period allows. Any thread: one plain lock guards the state and is never
// held while calling out. The process uses shared(); tests may make their own.
class TxBandwidthBudget {
public:
    static constexpr std::uint32_t kWWANBandwidthLimit = 14800;

    // What a request's read stream should do now.
    enum class StreamAdvice { Schedule, Unschedule, Keep };

    TxBandwidthBudget() = default;
    ~TxBandwidthBudget();
    TxBandwidthBudget(const TxBandwidthBudget&) = delete;
    TxBandwidthBudget& operator=(const TxBandwidthBudget&) = delete;

    static TxBandwidthBudget& shared();

    bool isThrottled();
    // Bytes per one-second period; 0 means no limit.
    std::uint32_t maxBandwidthPerSecond();
    void setMaxBandwidthPerSecond(std::uint32_t bytes);
    void incrementBandwidthUsedInLastSecond(std::uint64_t bytes);
    std::uint32_t averageBandwidthUsedPerSecond();
    // Closes the period when it is over, and sets the wake-up date on overuse.
    void measureBandwidthUsage();
    // How many body bytes one read may take now.
    std::uint32_t maxUploadReadLength();
    // While throttled, one response read takes at most a quarter of what is
    // left of the period's allowance (at least 1, at most `bufferSize`).
    std::size_t throttledReadSize(std::size_t bufferSize);
    // Whether a new exchange may schedule its stream at once.
    bool mayScheduleReadStream();
    // Measures, then tells whether a running stream pauses or goes on.
    StreamAdvice adviceForReadStream();
    std::optional<TimePoint> throttleWakeUpDate();
    std::optional<TimePoint> bandwidthPeriodEnd();

    // The limit applies only while the internet is reached over WWAN,
    // following reachability changes until turned off.
    void setShouldThrottleBandwidthForWWAN(bool throttle);
    void throttleBandwidthForWWANUsingLimit(std::uint32_t limit);
    static bool isNetworkReachableViaWWAN();
    void reachabilityChanged();

private:
    using Lock = std::lock_guard<std::mutex>;

    std::mutex lock_;  // plain, never taken twice
    std::uint32_t maxBandwidthPerSecond_ = 0;
    std::uint64_t bandwidthUsedThisPeriod_ = 0;
    std::optional<TimePoint> bandwidthPeriodEnd_;
    std::optional<TimePoint> throttleWakeUpDate_;
    std::deque<std::uint64_t> bandwidthUsageSamples_;
    std::uint32_t averageBandwidthUsedPerSecond_ = 0;
    bool throttlingActiveOnWWAN_ = false;
    bool throttleOnlyOnWWAN_ = false;
    // Kept so that its notifier goes on posting changes.
    std::shared_ptr<Reachability> internetReachability_;

    bool throttlingInForce() const;
    void measureLocked();
    void recordBandwidthUsage();
    void unsubscribeFromNetworkReachabilityNotifications();
};

}  // namespace velora::transport
