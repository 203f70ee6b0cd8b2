// What a network's proxy set-up hands the program, on any bytes. The first
// byte picks the reading:
//   0: a proxy auto-configuration script, run as the program runs one (in a
//      child process, bounded in time) for a fixed address;
//   1: the calendar helpers such scripts call (weekdayRange, dateRange,
//      timeRange), with the arguments a comma-separated list gives;
//   2: the host-name helpers, with texts separated by NUL bytes;
//   3: the environment's no_proxy list, matched against a few hosts;
//   4: a script as in 0, run by the engine in a child whose coverage comes
//      back to the fuzzer and whose sanitizer reports end the fuzzer's run;
//      its answer read as the program reads it.
// Names never reach a resolver (LoopbackOnly): only numeric addresses resolve.
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/CoverageCounters.h"
#include "platform/net/ChildProcessCall.h"
#include "platform/net/NoProxyList.h"
#include "platform/net/PacEngine.h"
#include "platform/net/PacHostFunctions.h"
#include "platform/net/PacResultParser.h"
#include "platform/net/PacTimeFunctions.h"
#include "platform/net/ProxyScriptEvaluator.h"

using namespace velora::platform;
using namespace velora::platform::net;

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

void runScript(std::string_view script) {
    static const Url address = *Url::parse("http://www.files.example:8080/dir/page?q=1");
    ErrorRef error;
    ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(script, address, &error, seconds(2));
}

const velora::fuzz::CoverageCounters& counters() {
    static const auto* found = new velora::fuzz::CoverageCounters;
    return *found;
}

// A sanitizer's report in the child is this run's finding: the fuzzer keeps
// the input when it dies of the signal.
void abortTheFuzzer() { kill(getppid(), SIGABRT); }

// The engine has no bound of its own on running time, so a whole script runs
// in a child under the program's limits (the time one shorter, so that
// scripts that loop do not hold the fuzzer up), and the child hands back its
// coverage with the answer, which is read as the program reads it.
void runScriptInChild(std::string_view script) {
    const auto now = PacTimeFunctions::Moment::at(Date{1893456000.0});
    const velora::fuzz::CoverageCounters& coverage = counters();
    const auto result = ChildProcessCall::run(
        [&] {
            __sanitizer_set_death_callback(abortTheFuzzer);
            const PacEngine::Answer answer = PacEngine(now, ProxyScriptEvaluator::kHeapLimit)
                                                 .findProxyForURL(script, "http://www.files.example:8080/dir/page?q=1",
                                                                  "www.files.example");
            return coverage.snapshot() + (answer.succeeded ? "+" + answer.text : std::string());
        },
        seconds(2), ProxyScriptEvaluator::kMemoryAllowance);
    const std::size_t countersSize = coverage.size();
    if (result.outcome != ChildProcessCall::Outcome::Finished || result.output.size() < countersSize) return;
    coverage.takeIn(std::string_view(result.output).substr(0, countersSize));
    const std::string_view answer = std::string_view(result.output).substr(countersSize);
    if (!answer.empty()) PacResultParser::parse(answer.substr(1), "http");
}

// A number where the whole piece reads as one, else the text.
PacTimeFunctions::Arguments argumentsOf(std::string_view list) {
    PacTimeFunctions::Arguments arguments;
    for (std::string_view piece : split(list, ',')) {
        const std::string text(piece);
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size()) {
            arguments.emplace_back(number);
        } else {
            arguments.emplace_back(text);
        }
    }
    return arguments;
}

void callTimeFunctions(std::string_view input) {
    if (input.size() < 4) return;
    // The moment, a day and a half either side of 2030-01-01, from 4 bytes.
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i) offset = offset << 8 | static_cast<std::uint8_t>(input[i]);
    const auto now = PacTimeFunctions::Moment::at(Date{1893456000.0 + offset % 259200 - 129600});
    const auto arguments = argumentsOf(input.substr(4));
    PacTimeFunctions::weekdayRange(arguments, now);
    PacTimeFunctions::dateRange(arguments, now);
    PacTimeFunctions::timeRange(arguments, now);
}

void callHostFunctions(std::string_view input) {
    const auto texts = split(input, '\0');
    const std::string_view first = texts[0];
    const std::string_view second = texts.size() > 1 ? texts[1] : std::string_view("*.example");
    PacHostFunctions::isPlainHostName(first);
    PacHostFunctions::dnsDomainIs(first, second);
    PacHostFunctions::localHostOrDomainIs(first, second);
    PacHostFunctions::dnsDomainLevels(first);
    PacHostFunctions::shExpMatch(first, second);
    PacHostFunctions::isResolvable(first);
}

void matchNoProxyList(std::string_view list) {
    const NoProxyList noProxy(NoProxyList::split(list));
    for (const char* host : {"www.files.example", "files.example", "[::1]", "::1", "127.0.0.1", "intranet", ""}) {
        noProxy.matches(host, 80);
        noProxy.matches(host, 8080);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: runScript(input); break;
    case 1: callTimeFunctions(input); break;
    case 2: callHostFunctions(input); break;
    case 3: matchNoProxyList(input); break;
    case 4: runScriptInChild(input); break;
    }
    return 0;
}
