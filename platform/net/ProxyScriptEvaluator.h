#pragma once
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
// process (ChildProcessCall) so that one that loops, exhausts the engine or
// crashes it costs at most `limit` and gives an error. The calendar helpers
// read Clock::current().wallNow(). Blocks the calling thread; thread-safe.
class ProxyScriptEvaluator {
public:
    static constexpr const char* kErrorDomain = "VeloraProxyScriptErrorDomain";
    enum ErrorCode {
        kScriptFailed = 1,  // did not compile, threw, or gave no text
        kScriptTimedOut = 2,
        kEngineFailed = 3,  // the child process could not run or died
    };
    static constexpr double kDefaultLimitSeconds = 10;

    // nullptr, with `error` set when given, when the script gives no answer.
    static ArrayRef copyProxiesForAutoConfigurationScript(std::string_view script, const Url& url,
                                                          ErrorRef* error = nullptr,
                                                          Duration limit = seconds(kDefaultLimitSeconds));

private:
    static ArrayRef fail(ErrorRef* error, ErrorCode code, std::string description);
};

}  // namespace velora::platform::net
