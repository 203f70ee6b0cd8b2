/*
 * Joins one HTTP read stream to a pool record and to a run loop. A stream is created, optionally
 * given a pooled connection, scheduled, and finally destroyed or closed, while abandon and release
 * settle the record. canBeReused_ decides whether the stream is closed or merely let go.
 */
#include "transport/TxExchangeConnection.h"

#include "transport/Namespace.h"

namespace velora::transport {

TxConnectionRecordRef TxExchangeConnection::info() const {
    std::lock_guard guard(TxConnectionPool::shared().lock());
    return info_;
}

bool TxExchangeConnection::create(const HTTPMessageRef& message, const InputStreamRef& body) {
    isScheduled_ = false;
    readStream_ = body ? HTTPReadStream::createForStreamedHTTPRequest(message, body)
                       : HTTPReadStream::createForHTTPRequest(message);
    return readStream_ != nullptr;
}

// Needs a stream from create. The flag is also an output: it comes back false for a URL without
// host or scheme, and the record is then dropped.
HTTPReadStreamRef TxExchangeConnection::choosePooledConnection(const Url& url, bool& attemptPersistentConnection) {
    TxConnectionPool& pool = TxConnectionPool::shared();
    pool.expirePersistentConnections();
    std::lock_guard guard(pool.lock());
    if (url.host().empty() || url.scheme().empty()) {
        info_.reset();
        attemptPersistentConnection = false;
    }
    if (!attemptPersistentConnection) return nullptr;
    auto choice = pool.choose(info_, url, requestID_, readStream_);
    // The record must be stored before the stream takes its ID from it.
    info_ = choice.record;
    readStream_->setAttemptPersistentConnection(true);
    readStream_->setStreamID(info_->id);
    return choice.previousStream;
}

bool TxExchangeConnection::schedule(RunLoop& loop, const std::string& mode, EventHandler handler) {
    if (!readStream_ || isScheduled_) return false;
    TxConnectionPool::shared().streamScheduled();
    // The handler is set before scheduling, so no event can arrive without one.
    readStream_->setClient(kStreamEvents, std::move(handler));
    readStream_->scheduleInRunLoop(loop, mode);
    isScheduled_ = true;
    return true;
}

void TxExchangeConnection::unschedule() {
    if (!readStream_ || !isScheduled_) return;
    TxConnectionPool::shared().streamUnscheduled();
    readStream_->setClient(0, nullptr);
    readStream_->unscheduleFromRunLoop();
    isScheduled_ = false;
}

void TxExchangeConnection::destroy() {
    if (!readStream_) return;
    // Must precede the reset, because unschedule does nothing without a stream.
    unschedule();
    if (!canBeReused_) readStream_->close();
    readStream_.reset();
}

void TxExchangeConnection::close() {
    if (readStream_) readStream_->close();
    readStream_.reset();
}

void TxExchangeConnection::abandon(bool forget) {
    TxConnectionPool& pool = TxConnectionPool::shared();
    std::lock_guard guard(pool.lock());
    pool.abandon(info_);
    // Dropped only after the pool has used it; otherwise info() keeps answering the abandoned
    // record.
    if (forget) info_.reset();
}

void TxExchangeConnection::release(double keepSeconds) {
    TxConnectionPool& pool = TxConnectionPool::shared();
    std::lock_guard guard(pool.lock());
    // A reusable connection's stream stays scheduled here, until unschedule or destroy is called.
    if (!canBeReused_) unschedule();
    pool.release(info_, keepSeconds);
}

void TxExchangeConnection::keepFor(double keepSeconds) { TxConnectionPool::shared().setExpiry(info_, keepSeconds); }

}  // namespace velora::transport
