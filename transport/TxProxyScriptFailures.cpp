/*
 * Remembers failures as strings in one locked set, where the form of the key decides the effect. A
 * bare digest marks a script that hasFailed() reports and that is not run again; a prefixed digest
 * or location just keeps the same message from being logged twice. Both note functions log only
 * when remember() says the key is new.
 */
#include "transport/TxProxyScriptFailures.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Format.h"
#include "platform/net/ProxyScriptEvaluator.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kFailedFormat = "%@ (%@): requests go direct while it stays the same";
constexpr const char* kEngineStoppedFormat = "%@ (%@): the request goes direct";
constexpr const char* kTooLargeFormat = "The proxy script %@ is larger than %@ bytes: requests go direct";
constexpr const char* kGivenScript = "given to the request";
// The engine's own text may quote what the script threw, and so the address asked about.
constexpr const char* kScriptFailedText = "The proxy script failed";
constexpr const char* kTooLargePrefix = "too large ";
constexpr const char* kEngineStoppedPrefix = "engine stopped ";

}  // namespace

TxProxyScriptFailures& TxProxyScriptFailures::shared() {
    // A function-local static is initialized once even when several threads arrive together.
    static TxProxyScriptFailures failures;
    return failures;
}

bool TxProxyScriptFailures::hasFailed(std::string_view script) const {
    // Hashing comes before the lock, so a long script does not hold up other threads.
    const std::string digest = digestOf(script);
    std::lock_guard guard(lock_);
    return known_.contains(digest);
}

// The engine may stop for want of a process, not for the script: such a
// script is tried again, and logged once.
void TxProxyScriptFailures::noteFailure(std::string_view script, const std::optional<Url>& location,
                                        const Error& error) {
    const bool engineStopped = error.code() == ProxyScriptEvaluator::kEngineFailed;
    // The prefix keeps this key from equalling the bare digest hasFailed() looks for, which is
    // what lets the script be tried again.
    const std::string key = (engineStopped ? kEngineStoppedPrefix : "") + digestOf(script);
    if (!remember(key)) return;
    ConsoleLog::write(
        format(engineStopped ? kEngineStoppedFormat : kFailedFormat, reasonFor(error), shownLocation(location)));
}

void TxProxyScriptFailures::noteTooLarge(const std::optional<Url>& location, std::uint64_t limit) {
    // The key is the location, since an oversized script is dropped before its whole text is
    // known.
    const std::string shown = shownLocation(location);
    if (remember(kTooLargePrefix + shown)) ConsoleLog::write(format(kTooLargeFormat, shown, std::to_string(limit)));
}

std::string TxProxyScriptFailures::digestOf(std::string_view script) {
    return Hex::encode(Digest::sha256(Digest::bytesOf(script)), Hex::Case::Lower);
}

std::string TxProxyScriptFailures::shownLocation(const std::optional<Url>& location) {
    if (!location) return kGivenScript;
    // The text is assembled from chosen parts rather than cut down from the full URL, so
    // credentials and queries do not reach the log.
    std::string shown = location->scheme() + "://" + location->host();
    if (location->port()) shown += ":" + std::to_string(*location->port());
    return shown + location->path();
}

std::string TxProxyScriptFailures::reasonFor(const Error& error) {
    return error.code() == ProxyScriptEvaluator::kScriptFailed ? kScriptFailedText : error.localizedDescription();
}

bool TxProxyScriptFailures::remember(std::string key) {
    std::lock_guard guard(lock_);
    // Test and insertion share one lock, so of two threads noting the same failure just one logs
    // it.
    if (known_.contains(key)) return false;
    // The set is emptied whole at 256 keys; the next key starts it afresh, and forgotten scripts
    // may run and be logged once more.
    if (known_.size() >= kRemembered) known_.clear();
    known_.insert(std::move(key));
    return true;
}

}  // namespace velora::transport
