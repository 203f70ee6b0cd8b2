#include "platform/net/PacEngine.h"

#include <duktape.h>

#include <cstdlib>

#include "platform/net/PacHostFunctions.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kEngineFatalStatus = 2;

std::string stringArgument(duk_context* context, duk_idx_t index) {
    return duk_safe_to_string(context, index);
}

PacTimeFunctions::Arguments allArguments(duk_context* context) {
    PacTimeFunctions::Arguments arguments;
    for (duk_idx_t i = 0, count = duk_get_top(context); i < count; ++i) {
        if (duk_is_number(context, i)) {
            arguments.emplace_back(duk_get_number(context, i));
        } else {
            arguments.emplace_back(stringArgument(context, i));
        }
    }
    return arguments;
}

duk_ret_t pushBoolean(duk_context* context, bool value) {
    duk_push_boolean(context, value);
    return 1;
}

duk_ret_t pushString(duk_context* context, const std::string& value) {
    duk_push_lstring(context, value.data(), value.size());
    return 1;
}

duk_ret_t isPlainHostName(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::isPlainHostName(stringArgument(c, 0)));
}

duk_ret_t dnsDomainIs(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::dnsDomainIs(stringArgument(c, 0), stringArgument(c, 1)));
}

duk_ret_t localHostOrDomainIs(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::localHostOrDomainIs(stringArgument(c, 0), stringArgument(c, 1)));
}

duk_ret_t isResolvable(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::isResolvable(stringArgument(c, 0)));
}

duk_ret_t isInNet(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::isInNet(stringArgument(c, 0), stringArgument(c, 1), stringArgument(c, 2)));
}

duk_ret_t dnsResolve(duk_context* c) {
    auto address = PacHostFunctions::dnsResolve(stringArgument(c, 0));
    if (!address) {
        duk_push_null(c);
        return 1;
    }
    return pushString(c, *address);
}

duk_ret_t myIpAddress(duk_context* c) {
    return pushString(c, PacHostFunctions::myIpAddress());
}

duk_ret_t dnsDomainLevels(duk_context* c) {
    duk_push_int(c, PacHostFunctions::dnsDomainLevels(stringArgument(c, 0)));
    return 1;
}

duk_ret_t shExpMatch(duk_context* c) {
    return pushBoolean(c, PacHostFunctions::shExpMatch(stringArgument(c, 0), stringArgument(c, 1)));
}

// The heap's user data is its engine.
PacEngine& engineOf(void* userData) { return *static_cast<PacEngine*>(userData); }

void* allocate(void* userData, duk_size_t size) { return engineOf(userData).heap().allocate(size); }

void* reallocate(void* userData, void* block, duk_size_t size) {
    return engineOf(userData).heap().reallocate(block, size);
}

void release(void* userData, void* block) { engineOf(userData).heap().release(block); }

const PacTimeFunctions::Moment& momentOf(duk_context* context) {
    duk_memory_functions functions{};
    duk_get_memory_functions(context, &functions);
    return engineOf(functions.udata).now();
}

duk_ret_t weekdayRange(duk_context* c) {
    return pushBoolean(c, PacTimeFunctions::weekdayRange(allArguments(c), momentOf(c)));
}

duk_ret_t dateRange(duk_context* c) {
    return pushBoolean(c, PacTimeFunctions::dateRange(allArguments(c), momentOf(c)));
}

duk_ret_t timeRange(duk_context* c) {
    return pushBoolean(c, PacTimeFunctions::timeRange(allArguments(c), momentOf(c)));
}

struct Helper {
    const char* name;
    duk_c_function function;
    duk_idx_t argumentCount;
};

constexpr Helper kHelpers[] = {
    {"isPlainHostName", isPlainHostName, 1},
    {"dnsDomainIs", dnsDomainIs, 2},
    {"localHostOrDomainIs", localHostOrDomainIs, 2},
    {"isResolvable", isResolvable, 1},
    {"isInNet", isInNet, 3},
    {"dnsResolve", dnsResolve, 1},
    {"myIpAddress", myIpAddress, 0},
    {"dnsDomainLevels", dnsDomainLevels, 1},
    {"shExpMatch", shExpMatch, 2},
    {"weekdayRange", weekdayRange, DUK_VARARGS},
    {"dateRange", dateRange, DUK_VARARGS},
    {"timeRange", timeRange, DUK_VARARGS},
};

// Duktape's last resort (an error outside a protected call, memory exhausted
// where nothing can be thrown): the heap is unusable, so the process ends.
void onFatalError(void*, const char*) {
    std::_Exit(kEngineFatalStatus);
}

}  // namespace

PacEngine::PacEngine(const PacTimeFunctions::Moment& now, std::size_t heapLimit)
    : now_(now), heap_(heapLimit), context_(duk_create_heap(allocate, reallocate, release, this, onFatalError)) {
    if (context_) installHelpers();
}

PacEngine::~PacEngine() {
    if (context_) duk_destroy_heap(context_);
}

void PacEngine::installHelpers() {
    for (const Helper& helper : kHelpers) {
        duk_push_c_function(context_, helper.function, helper.argumentCount);
        duk_put_global_string(context_, helper.name);
    }
}

PacEngine::Answer PacEngine::findProxyForURL(std::string_view script, std::string_view url, std::string_view host) {
    if (!context_) return {.text = "The script engine could not start"};
    if (duk_peval_lstring(context_, script.data(), script.size()) != DUK_EXEC_SUCCESS) return errorOnStack("Script");
    duk_pop(context_);
    if (!duk_get_global_string(context_, kFindProxyFunction) || !duk_is_callable(context_, -1)) {
        duk_pop(context_);
        return {.text = std::string("The script defines no ") + kFindProxyFunction};
    }
    duk_push_lstring(context_, url.data(), url.size());
    duk_push_lstring(context_, host.data(), host.size());
    if (duk_pcall(context_, 2) != DUK_EXEC_SUCCESS) return errorOnStack(kFindProxyFunction);
    if (!duk_is_string(context_, -1)) {
        duk_pop(context_);
        return {.text = std::string(kFindProxyFunction) + " answered no text"};
    }
    Answer answer{.succeeded = true, .text = duk_get_string(context_, -1)};
    duk_pop(context_);
    return answer;
}

PacEngine::Answer PacEngine::errorOnStack(std::string_view stage) {
    Answer answer{.text = std::string(stage) + ": " + duk_safe_to_string(context_, -1), .ranOutOfMemory = heap_.refused()};
    duk_pop(context_);
    return answer;
}

}  // namespace velora::platform::net
