#pragma once
#include <string>
#include <string_view>

#include "platform/net/PacTimeFunctions.h"
#include "platform/net/Namespace.h"

struct duk_hthread;

namespace velora::platform::net {

// One proxy auto-configuration script in a fresh JavaScript heap (duktape),
// with the helper functions such scripts call. The script reaches nothing of
// the process but those helpers. Nothing bounds its running time or memory:
// ProxyScriptEvaluator runs it in a child process that does. Not thread-safe.
class PacEngine {
public:
    struct Answer {
        bool succeeded = false;
        std::string text;  // FindProxyForURL's answer, or why there is none
    };

    static constexpr const char* kFindProxyFunction = "FindProxyForURL";

    explicit PacEngine(const PacTimeFunctions::Moment& now);
    ~PacEngine();
    PacEngine(const PacEngine&) = delete;
    PacEngine& operator=(const PacEngine&) = delete;

    Answer findProxyForURL(std::string_view script, std::string_view url, std::string_view host);

private:
    PacTimeFunctions::Moment now_;
    duk_hthread* context_;

    void installHelpers();
    Answer errorOnStack(std::string_view stage);
};

}  // namespace velora::platform::net
