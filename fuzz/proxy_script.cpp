// What a network's proxy set-up hands the program, on any bytes. The first
// byte picks the reading:
//   0: a proxy auto-configuration script, run as the program runs one (in a
//      child process, bounded in time) for a fixed address;
//   1: the calendar helpers such scripts call (weekdayRange, dateRange,
//      timeRange), with the arguments a comma-separated list gives;
//   2: the host-name helpers, with texts separated by NUL bytes;
//   3: the environment's no_proxy list, matched against a few hosts;
//   4: a script as in 0, but run by the engine in this process, where
//      coverage and the sanitizers see it, when it cannot run for long (see
//      staysShort); its answer read as the program reads it.
// Names never reach a resolver (LoopbackOnly): only numeric addresses resolve.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// The engine has no bound of its own on running time: the program leaves
// that to the child's time limit. A script may run here only when it cannot
// repeat work: no loop, no catching (which turns a recursion's end into more
// calls), no conversion hook the helpers would call, nothing that runs text
// as code, and no member access at all (which the built-ins' own loops and
// callbacks need). Strings hold no escapes, so what reads as a string here is
// one to the engine; the words are looked for inside strings too.
bool staysShort(std::string_view script) {
    static const std::set<std::string_view> kRepeating = {"for",  "while", "do",       "try",     "with",
                                                          "eval", "Function", "toString", "valueOf"};
    char quote = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\\' || c == '`') return false;
        if (quote) {
            if (c == quote) quote = 0;
            if (c == '\n' || c == '\r') return false;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c == '.' || c == '[' || c == '/') return false;
    }
    const auto isWordCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    for (std::size_t start = 0; start < script.size();) {
        if (!isWordCharacter(script[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < script.size() && isWordCharacter(script[end])) ++end;
        if (kRepeating.contains(script.substr(start, end - start))) return false;
        start = end;
    }
    return true;
}

void runScriptInProcess(std::string_view script) {
    if (!staysShort(script)) return;
    const auto now = PacTimeFunctions::Moment::at(Date{1893456000.0});
    const PacEngine::Answer answer =
        PacEngine(now).findProxyForURL(script, "http://www.files.example:8080/dir/page?q=1", "www.files.example");
    if (answer.succeeded) PacResultParser::parse(answer.text, "http");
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
    case 4: runScriptInProcess(input); break;
    }
    return 0;
}
