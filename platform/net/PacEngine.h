#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/PacHeapBudget.h"
#include "platform/net/PacTimeFunctions.h"
#include "platform/net/Namespace.h"

struct duk_hthread;

namespace velora::platform::net {

// One proxy auto-configuration script in a fresh JavaScript heap (duktape),
// with the helper functions such scripts call. The script reaches nothing of
// the process but those helpers. Its heap holds at most `heapLimit` bytes
// (PacHeapBudget); nothing bounds its running time: ProxyScriptEvaluator runs
// it in a child process that does. Not thread-safe.
class PacEngine {
public:
    struct Answer {
        bool succeeded = false;
        std::string text;  // FindProxyForURL's answer, or why there is none
        bool ranOutOfMemory = false;  // failed after the heap reached its limit
    };

    static constexpr const char* kFindProxyFunction = "FindProxyForURL";

    PacEngine(const PacTimeFunctions::Moment& now, std::size_t heapLimit);
    ~PacEngine();
    PacEngine(const PacEngine&) = delete;
    PacEngine& operator=(const PacEngine&) = delete;

    Answer findProxyForURL(std::string_view script, std::string_view url, std::string_view host);

    const PacTimeFunctions::Moment& now() const { return now_; }
    PacHeapBudget& heap() { return heap_; }

private:
    PacTimeFunctions::Moment now_;
    PacHeapBudget heap_;
    duk_hthread* context_;

    void installHelpers();
    Answer errorOnStack(std::string_view stage);
};

}  // namespace velora::platform::net
