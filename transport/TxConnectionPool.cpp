/*
 * Keeps records of connections so that requests to the same host, scheme and port can reuse one,
 * and counts running streams for the network activity indicator. choose reserves a record for a
 * request, release frees it for a time, and abandon removes it. choose does not check the expiry
 * of the free records it searches, so expirePersistentConnections has to run first. lock_ is taken
 * again by the thread that holds it, as when release calls setExpiry, so it has to be a recursive
 * mutex.
 */
#include "transport/TxConnectionPool.h"

#include <vector>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPMessage.h"
#include "transport/TxUserInterfaceHooks.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr double kIndicatorHideDelaySeconds = 0.5;
constexpr int kMinimumKeepAliveRequests = 5;

// The integer after `key` in `text` from `from` on; 0 when absent. Moves `from` past it.
long scanInteger(const std::string& text, const std::string& key, std::size_t& from) {
    auto found = text.find(key, from);
    if (found == std::string::npos) return 0;
    from = found + key.size();
    // strtol stops at the first character that is not a digit, so "timeout=15, max=100" yields 15
    // for the first key.
    return std::strtol(text.c_str() + from, nullptr, 10);
}

}  // namespace

TxConnectionPool& TxConnectionPool::shared() {
    static auto* pool = new TxConnectionPool();  // class-wide state, never destroyed
    return *pool;
}

void TxConnectionPool::expirePersistentConnections() {
    std::lock_guard guard(lock_);
    const TimePoint now = Clock::current().now();
    for (std::size_t index = 0; index < pool_.size();) {
        const auto& record = pool_[index];
        // A record in use stays, whatever its expiry; a free one without an expiry goes at once.
        if (!record->request && (!record->expires || *record->expires <= now)) {
            if (record->stream) record->stream->close();
            pool_.erase(pool_.begin() + static_cast<long>(index));
            // The next record has moved into this index, so it is not advanced.
            continue;
        }
        ++index;
    }
}

bool TxConnectionPool::fits(const TxConnectionRecord& record, const Url& url) const {
    // An absent port counts as 0, the value choose stores for it.
    return record.host == url.host() && record.scheme == url.scheme() && record.port == url.port().value_or(0);
}

TxConnectionRecordRef TxConnectionPool::keepCurrent(TxConnectionRecordRef current, const Url& url) {
    if (!current || !fits(*current, url)) return nullptr;
    if (current->expires && *current->expires < Clock::current().now()) {
        std::erase(pool_, current);
        return nullptr;
    }
    // A record still in use stays in the pool, and choose looks for another.
    return current->request ? nullptr : current;
}

TxConnectionRecordRef TxConnectionPool::lastFreeMatch(const Url& url) const {
    TxConnectionRecordRef match;
    for (const auto& record : pool_) {
        // The search runs on after a match: records are added at the end, so the newest free one
        // wins.
        if (!record->request && fits(*record, url)) match = record;
    }
    return match;
}

TxConnectionPool::Choice TxConnectionPool::choose(TxConnectionRecordRef current, const Url& url,
                                                  std::uint32_t& requestID, const HTTPReadStreamRef& stream) {
    std::lock_guard guard(lock_);
    TxConnectionRecordRef record = keepCurrent(std::move(current), url);
    if (!record) record = lastFreeMatch(url);
    Choice choice;
    // Taken before record->stream is replaced below, so the caller still gets the stream of the
    // exchange before.
    if (record) choice.previousStream = record->stream;
    if (!record) {
        record = std::make_shared<TxConnectionRecord>();
        record->id = ++lastConnectionNumber_;
        record->host = url.host();
        record->port = url.port().value_or(0);
        record->scheme = url.scheme();
        pool_.push_back(record);
    }
    // 0 stands for a request without a number; one that has a number keeps it when it chooses
    // again.
    if (requestID == 0) requestID = ++lastRequestNumber_;
    record->request = requestID;
    record->stream = stream;
    choice.record = record;
    return choice;
}

void TxConnectionPool::release(const TxConnectionRecordRef& record, double keepSeconds) {
    std::lock_guard guard(lock_);
    if (!record) return;
    // The stream stays in the record, for the next choose to return as previousStream.
    record->request.reset();
    setExpiry(record, keepSeconds);
}

void TxConnectionPool::setExpiry(const TxConnectionRecordRef& record, double keepSeconds) {
    std::lock_guard guard(lock_);
    if (record) record->expires = Clock::current().now() + seconds(keepSeconds);
}

void TxConnectionPool::abandon(const TxConnectionRecordRef& record) {
    std::lock_guard guard(lock_);
    if (!record) return;
    record->request.reset();
    record->stream.reset();
    std::erase(pool_, record);
}

std::vector<TxConnectionRecordRef> TxConnectionPool::records() {
    std::lock_guard guard(lock_);
    return pool_;
}

bool TxConnectionPool::replyAllowsReuse(const std::string& httpVersion, const std::optional<std::string>& connection,
                                        const std::optional<std::string>& keepAlive, double& timeoutSeconds) {
    std::string connectionValue = Text::lowercase(connection.value_or(""));
    // HTTP/1.0 needs an explicit keep-alive; other versions are persistent unless the reply says
    // close.
    bool persistent = httpVersion != HTTPMessage::kVersion1_0 || connectionValue == "keep-alive";
    if (!persistent || connectionValue == "close") return false;
    if (!keepAlive) return true;
    std::size_t position = 0;
    long timeout = scanInteger(*keepAlive, "timeout=", position);
    long maximum = scanInteger(*keepAlive, "max=", position);
    // A missing max reads as 0 and refuses reuse. "timeout=15, max=100" allows it and sets 15
    // seconds, while a max of 5 does not. Without a Keep-Alive value timeoutSeconds is left
    // untouched, so the caller's own figure stands.
    if (maximum <= kMinimumKeepAliveRequests) return false;
    timeoutSeconds = static_cast<double>(timeout);
    return true;
}

void TxConnectionPool::streamScheduled() {
    std::lock_guard guard(lock_);
    // Each call needs one streamUnscheduled in return, or the count does not get back to 0.
    ++scheduledStreamCount_;
    if (shouldUpdateNetworkActivityIndicator_) showNetworkActivityIndicator(true);
}

void TxConnectionPool::streamUnscheduled() {
    std::lock_guard guard(lock_);
    --scheduledStreamCount_;
    if (scheduledStreamCount_ != 0 || !shouldUpdateNetworkActivityIndicator_) return;
    hideDue_ = Clock::current().now() + seconds(kIndicatorHideDelaySeconds);
    // One pending check is enough: it hides only if no stream runs when it
    // fires, and waits on when an earlier stream's end set it going. A check
    // per stream cost a main-thread hop and a timer per request.
    if (!hideCheckPending_) {
        hideCheckPending_ = true;
        performOnMain([this] { hideNetworkActivityIndicatorWhenDue(); });
    }
}

void TxConnectionPool::hideNetworkActivityIndicatorWhenDue() {
    TimePoint due;
    {
        std::lock_guard guard(lock_);
        due = hideDue_;
    }
    RunLoop::current().performAt(due, [this] {
        std::lock_guard guard(lock_);
        // A stream's end at 10.0 sets the check for 10.5. If another ends at 10.3, the due time
        // becomes 10.8, and the check at 10.5 sets itself again instead of hiding early.
        if (scheduledStreamCount_ == 0 && Clock::current().now() < hideDue_) {
            hideNetworkActivityIndicatorWhenDue();
            return;
        }
        // Cleared even while a stream runs, so that the end of that stream can start a new check.
        hideCheckPending_ = false;
        if (scheduledStreamCount_ == 0) showNetworkActivityIndicator(false);
    });
}

void TxConnectionPool::showNetworkActivityIndicator(bool visible) {
    if (const auto show = TxUserInterfaceHooks::installed().setNetworkActivityIndicatorVisible) show(visible);
}

bool TxConnectionPool::isNetworkInUse() {
    std::lock_guard guard(lock_);
    return scheduledStreamCount_ != 0;
}

void TxConnectionPool::setShouldUpdateNetworkActivityIndicator(bool update) {
    std::lock_guard guard(lock_);
    shouldUpdateNetworkActivityIndicator_ = update;
}

}  // namespace velora::transport
