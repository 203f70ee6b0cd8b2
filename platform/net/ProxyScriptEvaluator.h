#pragma once
#include <cstddef>
#include <string_view>

#include "platform/foundation/Array.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The platform's proxy-script evaluation: runs a proxy auto-configuration
// script's FindProxyForURL(url, host) and reads its answer into a list of
// proxy descriptions (see PacResultParser). The script runs in a child
// process (ChildProcessCall) so that one that loops, grows without end or
// crashes the engine costs at most `limit` of time and kMemoryAllowance of
// memory, and gives an error; its heap may hold kHeapLimit bytes, nearly
// thirty times the 2.2 MiB that a script of the largest kind networks hand
// out (half a MiB of tables and patterns) takes. The calendar helpers read
// Clock::current().wallNow(). Blocks the calling thread; thread-safe.
class ProxyScriptEvaluator {
public:
    static constexpr const char* kErrorDomain = "VeloraProxyScriptErrorDomain";
    enum ErrorCode {
        kScriptFailed = 1,  // did not compile, threw, or gave no text
        kScriptTimedOut = 2,
        kEngineFailed = 3,  // the child process could not run or died
        kScriptOutOfMemory = 4,
    };
    static constexpr double kDefaultLimitSeconds = 10;
    static constexpr std::size_t kHeapLimit = 64u << 20;
    // The heap, with room for the allocator's own keeping (a sanitizer's
    // quarantine of freed blocks among it).
    static constexpr std::size_t kMemoryAllowance = 512u << 20;

    // nullptr, with `error` set when given, when the script gives no answer.
    static ArrayRef copyProxiesForAutoConfigurationScript(std::string_view script, const Url& url,
                                                          ErrorRef* error = nullptr,
                                                          Duration limit = seconds(kDefaultLimitSeconds));

private:
    static ArrayRef fail(ErrorRef* error, ErrorCode code, std::string description);
};

}  // namespace velora::platform::net
