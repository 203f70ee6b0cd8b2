/*
 * Counts the bytes that requests report and turns overuse of a limit into pauses and smaller
 * reads. incrementBandwidthUsedInLastSecond only adds to the count; a period is closed only when
 * measureBandwidthUsage or adviceForReadStream is called, so one of them has to be called
 * regularly. The WWAN part switches throttling on and off as reachability notifications arrive.
 * throttlingInForce, measureLocked and recordBandwidthUsage take no lock and rely on the caller's.
 */
#include "transport/TxBandwidthBudget.h"

#include <algorithm>
#include <numeric>

#include "platform/foundation/NotificationCenter.h"
#include "transport/Reachability.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr std::size_t kMaxBandwidthSamples = 5;
constexpr double kBandwidthPeriodSeconds = 1.0;

}  // namespace

TxBandwidthBudget::~TxBandwidthBudget() { unsubscribeFromNetworkReachabilityNotifications(); }

TxBandwidthBudget& TxBandwidthBudget::shared() {
    static auto* budget = new TxBandwidthBudget();  // for the process
    return *budget;
}

bool TxBandwidthBudget::throttlingInForce() const {
    // In WWAN-only mode the reachability flag alone decides: over Wi-Fi a limit of 14800 is set
    // but not in force.
    return throttlingActiveOnWWAN_ || (!throttleOnlyOnWWAN_ && maxBandwidthPerSecond_ > 0);
}

bool TxBandwidthBudget::isThrottled() {
    Lock lock(lock_);
    return throttlingInForce();
}

std::uint32_t TxBandwidthBudget::maxBandwidthPerSecond() {
    Lock lock(lock_);
    return maxBandwidthPerSecond_;
}

void TxBandwidthBudget::setMaxBandwidthPerSecond(std::uint32_t bytes) {
    Lock lock(lock_);
    maxBandwidthPerSecond_ = bytes;
}

void TxBandwidthBudget::incrementBandwidthUsedInLastSecond(std::uint64_t bytes) {
    Lock lock(lock_);
    bandwidthUsedThisPeriod_ += bytes;
}

std::uint32_t TxBandwidthBudget::averageBandwidthUsedPerSecond() {
    Lock lock(lock_);
    return averageBandwidthUsedPerSecond_;
}

std::optional<TimePoint> TxBandwidthBudget::throttleWakeUpDate() {
    Lock lock(lock_);
    return throttleWakeUpDate_;
}

std::optional<TimePoint> TxBandwidthBudget::bandwidthPeriodEnd() {
    Lock lock(lock_);
    return bandwidthPeriodEnd_;
}

// Closes the current period; the caller holds the lock.
void TxBandwidthBudget::recordBandwidthUsage() {
    const TimePoint now = Clock::current().now();
    // An idle period empties the history, so the average falls to 0 at once.
    if (bandwidthUsedThisPeriod_ == 0) {
        bandwidthUsageSamples_.clear();
    } else {
        // One sample goes for each second, or part of one, since the period ended.
        double untilEnd = bandwidthPeriodEnd_ ? toSeconds(*bandwidthPeriodEnd_ - now) : 0;
        while ((untilEnd < 0 || bandwidthUsageSamples_.size() > kMaxBandwidthSamples) &&
               !bandwidthUsageSamples_.empty()) {
            bandwidthUsageSamples_.pop_front();
            untilEnd += 1;
        }
    }
    bandwidthUsageSamples_.push_back(bandwidthUsedThisPeriod_);
    // The new period runs from now, not from the old end, so a gap between calls is not made up.
    bandwidthPeriodEnd_ = now + seconds(kBandwidthPeriodSeconds);
    bandwidthUsedThisPeriod_ = 0;
    // The sample just added keeps the divisor above zero.
    averageBandwidthUsedPerSecond_ = static_cast<std::uint32_t>(
        std::accumulate(bandwidthUsageSamples_.begin(), bandwidthUsageSamples_.end(), std::uint64_t{0}) /
        bandwidthUsageSamples_.size());
}

void TxBandwidthBudget::measureBandwidthUsage() {
    Lock lock(lock_);
    measureLocked();
}

void TxBandwidthBudget::measureLocked() {
    // The first call finds no end and opens a period, so the end read further down is set. Closing
    // a period also zeroes the count, so overuse shows only in a call made while the period is
    // still open.
    if (!bandwidthPeriodEnd_ || *bandwidthPeriodEnd_ < Clock::current().now()) recordBandwidthUsage();
    if (!throttlingInForce() || bandwidthUsedThisPeriod_ <= maxBandwidthPerSecond_) return;
    // Overuse is paid back with a pause in proportion to it.
    const double limit = maxBandwidthPerSecond_;
    // With a limit of 14800 and 22200 bytes used, 7400 are over, which puts the wake-up 0.5
    // seconds past the period's end.
    const double over = static_cast<double>(bandwidthUsedThisPeriod_) - limit;
    throttleWakeUpDate_ = *bandwidthPeriodEnd_ + seconds(over / limit);
}

std::uint32_t TxBandwidthBudget::maxUploadReadLength() {
    Lock lock(lock_);
    const std::uint64_t limit = maxBandwidthPerSecond_;
    // A read takes a quarter of the limit, or what is left if that is less: at 14800 it is 3700
    // bytes, and with 13000 used it is 1800.
    std::uint64_t size = limit / 4;
    if (limit > 0 && bandwidthUsedThisPeriod_ + size > limit) {
        size = bandwidthUsedThisPeriod_ < limit ? limit - bandwidthUsedThisPeriod_ : 0;
    }
    if (size == 0 || !bandwidthPeriodEnd_ || *bandwidthPeriodEnd_ < Clock::current().now()) {
        throttleWakeUpDate_ = bandwidthPeriodEnd_;
    }
    return static_cast<std::uint32_t>(size);
}

std::size_t TxBandwidthBudget::throttledReadSize(std::size_t bufferSize) {
    Lock lock(lock_);
    if (!throttlingInForce() || maxBandwidthPerSecond_ == 0) return bufferSize;
    // Signed, since the count may already be past the limit. With 6800 of 14800 used, 8000 are
    // left and the read takes 2000 bytes. bufferSize has to be at least 1, because std::clamp
    // needs its bounds in order.
    const std::int64_t room =
        static_cast<std::int64_t>(maxBandwidthPerSecond_) - static_cast<std::int64_t>(bandwidthUsedThisPeriod_);
    if (room < 0) return 1;
    return std::clamp<std::size_t>(static_cast<std::size_t>(room / 4), 1, bufferSize);
}

// A wake-up date holds only while throttling is in force: one left from an
// earlier limit does not hold back a new exchange.
bool TxBandwidthBudget::mayScheduleReadStream() {
    Lock lock(lock_);
    return !throttlingInForce() || !throttleWakeUpDate_ || *throttleWakeUpDate_ <= Clock::current().now();
}

TxBandwidthBudget::StreamAdvice TxBandwidthBudget::adviceForReadStream() {
    Lock lock(lock_);
    // Not measureBandwidthUsage, which would lock the mutex a second time.
    measureLocked();
    if (!throttlingInForce()) return StreamAdvice::Schedule;
    if (!throttleWakeUpDate_) return StreamAdvice::Keep;
    return *throttleWakeUpDate_ > Clock::current().now() ? StreamAdvice::Unschedule : StreamAdvice::Schedule;
}

void TxBandwidthBudget::setShouldThrottleBandwidthForWWAN(bool throttle) {
    if (throttle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    // Done before locking, as reachabilityChanged takes the same lock. What follows also drops a
    // limit set through setMaxBandwidthPerSecond.
    unsubscribeFromNetworkReachabilityNotifications();
    Lock lock(lock_);
    maxBandwidthPerSecond_ = 0;
    throttleOnlyOnWWAN_ = false;
    throttlingActiveOnWWAN_ = false;
    internetReachability_.reset();
}

void TxBandwidthBudget::throttleBandwidthForWWANUsingLimit(std::uint32_t limit) {
    bool subscribe = false;
    {
        Lock lock(lock_);
        throttleOnlyOnWWAN_ = true;
        maxBandwidthPerSecond_ = limit;
        if (!internetReachability_) {
            internetReachability_ = Reachability::reachabilityForInternetConnection();
            // Changes arrive on this thread's run loop, so the caller has to be a thread whose run
            // loop keeps running.
            if (internetReachability_) internetReachability_->startNotifier();
            subscribe = true;
        }
    }
    if (subscribe) {
        NotificationCenter::defaultCenter().addObserver(this, kNetworkReachabilityChangedNotification, nullptr,
                                                        [this](const Notification&) { reachabilityChanged(); });
    }
    // Sets the WWAN flag from the present state, without waiting for the first change.
    reachabilityChanged();
}

void TxBandwidthBudget::unsubscribeFromNetworkReachabilityNotifications() {
    NotificationCenter::defaultCenter().removeObserver(this, kNetworkReachabilityChangedNotification);
}

bool TxBandwidthBudget::isNetworkReachableViaWWAN() {
    auto reachability = Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == ReachabilityStatusWWAN;
}

void TxBandwidthBudget::reachabilityChanged() {
    // Asked before locking, so that the platform is not queried under the lock.
    const bool viaWWAN = isNetworkReachableViaWWAN();
    Lock lock(lock_);
    throttlingActiveOnWWAN_ = viaWWAN;
}

}  // namespace velora::transport
