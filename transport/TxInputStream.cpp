/*
 * Wraps a body stream so that uploads keep to the shared bandwidth budget. Both ways of taking
 * bytes, copying and lending, first shorten the request through allowedReadLength and afterwards
 * charge the budget with what the wrapped stream really delivered.
 */
#include "transport/TxInputStream.h"

#include <mutex>

#include "platform/net/FileInputStream.h"
#include "platform/net/MemoryInputStream.h"
#include "transport/TxBandwidthBudget.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

// Created on first use, which the language makes thread-safe, and shared by all body streams.
std::mutex& bodyReadLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

TxInputStream::TxInputStream(InputStreamRef stream, std::weak_ptr<TxThrottledTransfer> request)
    : stream_(std::move(stream)), request_(std::move(request)) {}

std::shared_ptr<TxInputStream> TxInputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                        std::weak_ptr<TxThrottledTransfer> request) {
    return std::make_shared<TxInputStream>(std::make_shared<FileInputStream>(path), std::move(request));
}

std::shared_ptr<TxInputStream> TxInputStream::inputStreamWithData(std::shared_ptr<const Bytes> data,
                                                                  std::weak_ptr<TxThrottledTransfer> request) {
    return std::make_shared<TxInputStream>(std::make_shared<MemoryInputStream>(std::move(data)), std::move(request));
}

// With 400 bytes allowed, a read of 100 stays 100 and one of 1000 becomes 400. With nothing
// allowed it becomes 1, so the read still asks for something. The owner may already be gone, in
// which case only the length is limited.
std::size_t TxInputStream::allowedReadLength(std::size_t size) const {
    std::lock_guard lock(bodyReadLock());
    TxBandwidthBudget& budget = TxBandwidthBudget::shared();
    if (!budget.isThrottled()) return size;
    const std::size_t allowed = budget.maxUploadReadLength();
    if (auto owner = request_.lock()) owner->performThrottling();
    if (size < allowed) return size;
    return allowed == 0 ? 1 : allowed;
}

void TxInputStream::countSent(long count) {
    // A negative result must not reach the cast, where it would become an enormous unsigned count.
    if (count > 0) TxBandwidthBudget::shared().incrementBandwidthUsedInLastSecond(static_cast<std::uint64_t>(count));
}

long TxInputStream::read(std::uint8_t* buffer, std::size_t size) {
    const long count = stream_->read(buffer, allowedReadLength(size));
    countSent(count);
    return count;
}

std::span<const std::uint8_t> TxInputStream::lend(std::size_t size) {
    std::span<const std::uint8_t> piece = stream_->lend(allowedReadLength(size));
    countSent(static_cast<long>(piece.size()));
    return piece;
}

}  // namespace velora::transport
