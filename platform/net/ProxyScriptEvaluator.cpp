/*
 * Runs a proxy script in a child process and turns what the child sends back into a proxy list or
 * an error. The child can return just one string, so childOutput puts a mark in front that tells
 * an answer from a failure. The parent looks first at how the child ended, then at the mark, and
 * hands the text after it to PacResultParser. Time, address and host are worked out before the
 * child starts.
 */
#include "platform/net/ProxyScriptEvaluator.h"

#include <string>

#include "platform/net/ChildProcessCall.h"
#include "platform/net/PacEngine.h"
#include "platform/net/PacResultParser.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

// The child's output: this mark, then FindProxyForURL's answer; the other
// mark alone when the script ran out of memory; anything else is the reason
// there is none.
constexpr char kAnswerMark = '+';
constexpr char kOutOfMemoryMark = '!';

std::string childOutput(const PacEngine::Answer& answer) {
    if (answer.succeeded) return kAnswerMark + answer.text;
    return answer.ranOutOfMemory ? std::string(1, kOutOfMemoryMark) : answer.text;
}

std::string hostWithoutBrackets(const std::string& host) {
    // An IPv6 host in a URL stands in brackets, and the script gets the bare address: "[::1]"
    // becomes "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

ArrayRef ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(std::string_view script, const Url& url,
                                                                      ErrorRef* error, Duration limit) {
    auto now = PacTimeFunctions::Moment::at(Clock::current().wallNow());
    std::string address = url.absoluteString();
    std::string host = hostWithoutBrackets(url.host());
    auto result = ChildProcessCall::run(
        [&] { return childOutput(PacEngine(now, kHeapLimit).findProxyForURL(script, address, host)); }, limit,
        kMemoryAllowance);
    switch (result.outcome) {
    case ChildProcessCall::Outcome::TimedOut:
        return fail(error, kScriptTimedOut, "The proxy script did not finish in time");
    case ChildProcessCall::Outcome::Failed:
        return fail(error, kEngineFailed, "The proxy script engine stopped");
    case ChildProcessCall::Outcome::Finished:
        break;
    }
    // Compares the whole output, so a failure reason that merely begins with this mark is still
    // reported as text.
    if (result.output == std::string(1, kOutOfMemoryMark)) {
        return fail(error, kScriptOutOfMemory, "The proxy script ran out of memory");
    }
    if (result.output.empty() || result.output.front() != kAnswerMark) {
        return fail(error, kScriptFailed, result.output);
    }
    // An empty answer arrives as the mark alone and yields an empty list, not an error.
    return PacResultParser::parse(std::string_view(result.output).substr(1), url.scheme());
}

// Returns null so that each failing branch can report and leave in one statement; a caller that
// passed no `error` gets just the null.
ArrayRef ProxyScriptEvaluator::fail(ErrorRef* error, ErrorCode code, std::string description) {
    if (error) *error = Error::make(kErrorDomain, code, std::move(description));
    return nullptr;
}

}  // namespace velora::platform::net
