// The bandwidth budget of TxHTTPRequest: bytes are counted per one-second
// period by the run loop's clock; when a limit is in force, every request's
// read stream is paused until the period's overuse is paid back.
#include "transport/TxHTTPRequest.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "platform/foundation/NotificationCenter.h"
#include "transport/Reachability.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr std::size_t kMaxBandwidthSamples = 5;
constexpr double kBandwidthPeriodSeconds = 1.0;

// One budget serves all requests. Its fields are read and changed only under the lock; helpers
// that take the struct do not lock, so their callers must.
struct BandwidthBudget {
    std::mutex lock;  // bandwidthLock: plain, never taken twice
    // Bytes allowed in one period. Zero means no limit of its own.
    std::uint32_t maxBandwidthPerSecond = 0;
    std::uint64_t bandwidthUsedThisPeriod = 0;
    std::optional<TimePoint> bandwidthPeriodEnd;
    // A date that has passed is not cleared; performThrottling and mayScheduleReadStream compare
    // it with the clock, so an old one stops holding reads back.
    std::optional<TimePoint> throttleWakeUpDate;
    std::deque<std::uint64_t> bandwidthUsageSamples;
    std::uint32_t averageBandwidthUsedPerSecond = 0;
    bool throttlingActiveOnWWAN = false;
    bool throttleOnlyOnWWAN = false;
    // Kept so that its notifier goes on posting changes.
    std::shared_ptr<Reachability> internetReachability;
};

BandwidthBudget& budget() {
    // Allocated once and not deleted, so the mutex and fields outlast the destruction of static
    // objects.
    static auto* shared = new BandwidthBudget();  // class-wide, for the process
    return *shared;
}

using BudgetLock = std::lock_guard<std::mutex>;

// WWAN throttling counts as in force whatever the limit. Elsewhere a limit above zero counts
// unless it was set for WWAN only: a limit set through throttleBandwidthForWWANUsingLimit has no
// effect while another network is in use.
bool throttlingInForce(const BandwidthBudget& state) {
    return state.throttlingActiveOnWWAN || (!state.throttleOnlyOnWWAN && state.maxBandwidthPerSecond > 0);
}

// Closes the current period; the caller holds the lock.
void recordBandwidthUsage(BandwidthBudget& state) {
    const TimePoint now = Clock::current().now();
    // After a period without traffic the old samples go, so the zero pushed below brings the
    // average straight down to 0.
    if (state.bandwidthUsedThisPeriod == 0) {
        state.bandwidthUsageSamples.clear();
    } else {
        // One sample goes for each second, or part of one, since the period ended.
        double untilEnd = state.bandwidthPeriodEnd ? toSeconds(*state.bandwidthPeriodEnd - now) : 0;
        // With a period that ended 2.3 seconds ago, untilEnd runs -2.3, -1.3, -0.3, 0.7, so up to
        // three samples are dropped.
        while ((untilEnd < 0 || state.bandwidthUsageSamples.size() > kMaxBandwidthSamples) &&
               !state.bandwidthUsageSamples.empty()) {
            state.bandwidthUsageSamples.pop_front();
            untilEnd += 1;
        }
    }
    // Pushing before averaging keeps the divisor at one or more, even when the samples were just
    // cleared.
    state.bandwidthUsageSamples.push_back(state.bandwidthUsedThisPeriod);
    state.bandwidthPeriodEnd = now + seconds(kBandwidthPeriodSeconds);
    state.bandwidthUsedThisPeriod = 0;
    const auto& samples = state.bandwidthUsageSamples;
    state.averageBandwidthUsedPerSecond = static_cast<std::uint32_t>(
        std::accumulate(samples.begin(), samples.end(), std::uint64_t{0}) / samples.size());
}

// The budget's address serves as the observer's identity; removal must pass the same one to find
// this registration.
void registerForNetworkReachabilityNotifications() {
    NotificationCenter::defaultCenter().addObserver(&budget(), kNetworkReachabilityChangedNotification, nullptr,
                                                    [](const Notification&) { TxHTTPRequest::reachabilityChanged(); });
}

void unsubscribeFromNetworkReachabilityNotifications() {
    NotificationCenter::defaultCenter().removeObserver(&budget(), kNetworkReachabilityChangedNotification);
}

}  // namespace

bool TxHTTPRequest::isBandwidthThrottled() {
    BudgetLock lock(budget().lock);
    return throttlingInForce(budget());
}

std::uint32_t TxHTTPRequest::maxBandwidthPerSecond() {
    BudgetLock lock(budget().lock);
    return budget().maxBandwidthPerSecond;
}

void TxHTTPRequest::setMaxBandwidthPerSecond(std::uint32_t bytes) {
    BudgetLock lock(budget().lock);
    budget().maxBandwidthPerSecond = bytes;
}

void TxHTTPRequest::incrementBandwidthUsedInLastSecond(std::uint64_t bytes) {
    BudgetLock lock(budget().lock);
    budget().bandwidthUsedThisPeriod += bytes;
}

std::uint32_t TxHTTPRequest::averageBandwidthUsedPerSecond() {
    BudgetLock lock(budget().lock);
    return budget().averageBandwidthUsedPerSecond;
}

std::optional<TimePoint> TxHTTPRequest::throttleWakeUpDate() {
    BudgetLock lock(budget().lock);
    return budget().throttleWakeUpDate;
}

std::optional<TimePoint> TxHTTPRequest::bandwidthPeriodEnd() {
    BudgetLock lock(budget().lock);
    return budget().bandwidthPeriodEnd;
}

// Closes the period if it has ended or none has begun, which sets the count to zero, so a wake-up
// date is set only from overuse in a period still running.
void TxHTTPRequest::measureBandwidthUsage() {
    BandwidthBudget& state = budget();
    BudgetLock lock(state.lock);
    if (!state.bandwidthPeriodEnd || *state.bandwidthPeriodEnd < Clock::current().now()) recordBandwidthUsage(state);
    if (!throttlingInForce(state) || state.bandwidthUsedThisPeriod <= state.maxBandwidthPerSecond) return;
    // Overuse is paid back with a pause in proportion to it.
    const double limit = state.maxBandwidthPerSecond;
    const double over = static_cast<double>(state.bandwidthUsedThisPeriod) - limit;
    // With a limit of 10000 and 15000 bytes used, over is 5000 and reading resumes half a second
    // after the period ends. The period end is present here, since the check above opens a period
    // when there is none.
    state.throttleWakeUpDate = *state.bandwidthPeriodEnd + seconds(over / limit);
}

// Offers a quarter of the limit, cut to what the period has left. The result may be zero, which
// means nothing more fits now.
std::uint32_t TxHTTPRequest::maxUploadReadLength() {
    BandwidthBudget& state = budget();
    BudgetLock lock(state.lock);
    const std::uint64_t limit = state.maxBandwidthPerSecond;
    std::uint64_t size = limit / 4;
    // With a limit of 10000 and 9000 used, the quarter of 2500 would overshoot, so 1000 is
    // returned; at 10000 used it is 0.
    if (limit > 0 && state.bandwidthUsedThisPeriod + size > limit) {
        size = state.bandwidthUsedThisPeriod < limit ? limit - state.bandwidthUsedThisPeriod : 0;
    }
    // A spent allowance waits for the end of the period. If the period is already over, the date
    // set lies in the past and holds nothing back.
    if (size == 0 || !state.bandwidthPeriodEnd || *state.bandwidthPeriodEnd < Clock::current().now()) {
        state.throttleWakeUpDate = state.bandwidthPeriodEnd;
    }
    return static_cast<std::uint32_t>(size);
}

// While throttled, one read takes at most a quarter of what is left of the period's allowance.
std::size_t TxHTTPRequest::throttledReadSize(std::size_t bufferSize) {
    // Asked before the lock is taken, because isBandwidthThrottled locks the same non-recursive
    // mutex.
    if (!isBandwidthThrottled()) return bufferSize;
    BandwidthBudget& state = budget();
    BudgetLock lock(state.lock);
    if (state.maxBandwidthPerSecond == 0) return bufferSize;
    // Signed arithmetic lets overuse show as a negative number instead of wrapping round to a huge
    // allowance.
    const std::int64_t room = static_cast<std::int64_t>(state.maxBandwidthPerSecond) -
                              static_cast<std::int64_t>(state.bandwidthUsedThisPeriod);
    if (room < 0) return 1;
    // With 8000 bytes left a read gets 2000; with 3 left the quarter is 0 and is raised to 1, so a
    // read is never asked for zero bytes. bufferSize must be at least 1, as clamp needs ordered
    // bounds.
    return std::clamp<std::size_t>(static_cast<std::size_t>(room / 4), 1, bufferSize);
}

// A wake-up date holds only while throttling is in force: one left from an
// earlier limit does not hold back a new exchange.
bool TxHTTPRequest::mayScheduleReadStream() {
    BudgetLock lock(budget().lock);
    const auto& wakeUp = budget().throttleWakeUpDate;
    return !throttlingInForce(budget()) || !wakeUp || *wakeUp <= Clock::current().now();
}

// Measuring comes first because it may set the wake-up date tested below. That date survives the
// close of its period, so a pause can run on into the next one.
void TxHTTPRequest::performThrottling() {
    if (!readStream_) return;
    measureBandwidthUsage();
    if (!isBandwidthThrottled()) {
        scheduleReadStream();
        return;
    }
    std::optional<TimePoint> wakeUp = throttleWakeUpDate();
    if (!wakeUp) return;
    if (*wakeUp > Clock::current().now()) unscheduleReadStream();
    else scheduleReadStream();
}

void TxHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle) {
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    unsubscribeFromNetworkReachabilityNotifications();
    setMaxBandwidthPerSecond(0);
    // Locked only now, since setMaxBandwidthPerSecond above takes the same mutex itself.
    BudgetLock lock(budget().lock);
    budget().throttleOnlyOnWWAN = false;
    budget().throttlingActiveOnWWAN = false;
    // Dropping the object also lets a later throttleBandwidthForWWANUsingLimit start a notifier
    // and register again, as it does so only when none is held.
    budget().internetReachability.reset();
}

void TxHTTPRequest::throttleBandwidthForWWANUsingLimit(std::uint32_t limit) {
    {
        BandwidthBudget& state = budget();
        BudgetLock lock(state.lock);
        state.throttleOnlyOnWWAN = true;
        state.maxBandwidthPerSecond = limit;
        // A second call with another limit changes only the limit, so the observer is not
        // registered twice.
        if (!state.internetReachability) {
            state.internetReachability = Reachability::reachabilityForInternetConnection();
            if (state.internetReachability) state.internetReachability->startNotifier();
            registerForNetworkReachabilityNotifications();
        }
    }
    // Called after the inner scope has released the lock, which reachabilityChanged takes itself;
    // it sets the WWAN flag at once rather than at the next change of network.
    reachabilityChanged();
}

bool TxHTTPRequest::isNetworkReachableViaWWAN() {
    auto reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachabilityStatusWWAN;
}

void TxHTTPRequest::reachabilityChanged() {
    // The network is queried before locking, so other requests do not wait on the budget
    // meanwhile.
    const bool viaWWAN = isNetworkReachableViaWWAN();
    BudgetLock lock(budget().lock);
    budget().throttlingActiveOnWWAN = viaWWAN;
}

}  // namespace velora::transport
