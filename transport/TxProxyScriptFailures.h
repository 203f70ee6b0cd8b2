#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The proxy scripts that failed in this process, so that one which loops,
// grows without end or does not compile costs its time once rather than on
// every request: it is logged once and not run again while its text stays
// the same (a changed script is tried again). A script whose engine stopped
// (its process could not start, or died) is logged once and tried again; one
// too large to take is logged once for its location. A log line names the location without its
// user, password, query or fragment, and none quotes the script. Shared by
// every request; thread-safe.
class TxProxyScriptFailures {
public:
    static TxProxyScriptFailures& shared();

    bool hasFailed(std::string_view script) const;
    // `error` is the evaluator's (ProxyScriptEvaluator).
    void noteFailure(std::string_view script, const std::optional<Url>& location, const Error& error);
    void noteTooLarge(const std::optional<Url>& location, std::uint64_t limit);

private:
    // Beyond this many failures the oldest are forgotten with the rest.
    static constexpr std::size_t kRemembered = 256;

    mutable std::mutex lock_;
    std::set<std::string> known_;  // digests of failed scripts, and locations of too large ones

    static std::string digestOf(std::string_view script);
    static std::string shownLocation(const std::optional<Url>& location);
    static std::string reasonFor(const Error& error);
    // Whether `key` is new, then known.
    bool remember(std::string key);
};

}  // namespace velora::transport
