/*
 * Evaluates whole proxy scripts through ProxyScriptEvaluator and checks the proxy lists, errors
 * and limits. evaluate() passes on a script, a URL and a time limit, and gets a list or, on
 * failure, null with an error whose code tells script faults, timeouts and exhausted memory apart.
 * The script runs in a child process of the caller; the last test has that caller killed and
 * watches the script's process end too. That test depends on Linux, through /proc and the pidfd
 * calls.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/foundation/ManualClock.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/ProxyScriptEvaluator.h"
#include "support/net/LargeProxyScript.h"
#include "support/system/ForkedChild.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testsupport;

namespace {

constexpr const char* kCorporateScript = R"(
function FindProxyForURL(url, host) {
    if (isPlainHostName(host) || dnsDomainIs(host, ".intranet.example")) return "DIRECT";
    if (shExpMatch(url, "https:*")) return "PROXY secure.proxy:8443; DIRECT";
    return "PROXY web.proxy:3128; SOCKS socks.proxy:1080";
})";

ArrayRef evaluate(const char* script, const char* url, ErrorRef* error = nullptr, double limitSeconds = 30) {
    return ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(script, *Url::parse(url), error,
                                                                       seconds(limitSeconds));
}

std::string firstType(const ArrayRef& list) {
    return list->get(0)[ProxyDescription::kCFProxyTypeKey].string();
}

// The child processes of a process's first thread, by number.
std::vector<pid_t> childrenOf(pid_t process) {
    // The kernel lists the child numbers separated by blanks. If the process is gone, the file
    // does not open and the result is empty.
    std::ifstream list("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

}  // namespace

TEST(ProxyScriptEvaluatorTest, TheScriptChoosesByHostAndScheme) {
    // wiki.intranet.example contains dots, so isPlainHostName is false and dnsDomainIs is what
    // picks DIRECT.
    auto direct = evaluate(kCorporateScript, "http://wiki.intranet.example/page");
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->size(), 1u);
    EXPECT_EQ(firstType(direct), ProxyDescription::kCFProxyTypeNone);

    auto secure = evaluate(kCorporateScript, "https://bank.example/");
    ASSERT_TRUE(secure);
    ASSERT_EQ(secure->size(), 2u);
    // PROXY becomes the HTTPS type because the URL is https; the same keyword gives the HTTP type
    // for the plain URL below.
    EXPECT_EQ(*secure->get(0).dict(), *ProxyDescription::proxy(ProxyDescription::kCFProxyTypeHTTPS, "secure.proxy", 8443));
    EXPECT_EQ(*secure->get(1).dict(), *ProxyDescription::none());

    auto plain = evaluate(kCorporateScript, "http://news.example:8080/");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 2u);
    EXPECT_EQ(*plain->get(0).dict(), *ProxyDescription::proxy(ProxyDescription::kCFProxyTypeHTTP, "web.proxy", 3128));
    EXPECT_EQ(*plain->get(1).dict(), *ProxyDescription::proxy(ProxyDescription::kCFProxyTypeSOCKS, "socks.proxy", 1080));
}

TEST(ProxyScriptEvaluatorTest, AnIPv6HostReachesTheScriptWithoutBrackets) {
    // The script answers DIRECT for the exact text ::1, so brackets left on the host would show up
    // as a proxy type.
    auto list = evaluate("function FindProxyForURL(url, host) { return host == '::1' ? 'DIRECT' : 'PROXY p:1'; }",
                         "http://[::1]:8080/");
    ASSERT_TRUE(list);
    EXPECT_EQ(firstType(list), ProxyDescription::kCFProxyTypeNone);
}

TEST(ProxyScriptEvaluatorTest, CalendarHelpersReadTheInstalledClock) {
    constexpr double kNewYear2030Utc = 1893456000;
    // 3600 seconds past midnight is 01:00 UTC on 1 January 2030, the day and hour the script asks
    // for.
    ManualClock::install(Date{kNewYear2030Utc + 3600});
    auto list = evaluate(R"(function FindProxyForURL(url, host) {
        return dateRange(1, "JAN", 2030, 1, "JAN", 2030, "GMT") && timeRange(1, "GMT") ? "DIRECT" : "PROXY p:1"; })",
                         "http://h/");
    // Removed before the assertions, since a failing ASSERT_TRUE returns at once and would leave
    // the manual clock to later tests.
    Clock::install(nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(firstType(list), ProxyDescription::kCFProxyTypeNone);
}

TEST(ProxyScriptEvaluatorTest, ScriptsThatFailGiveAnError) {
    struct Case {
        const char* script;
        ProxyScriptEvaluator::ErrorCode code;
        const char* reason;
        // Scripts that fail at once get a limit a loaded machine cannot reach.
        double limit;
    };
    // The two scripts expected to time out get 0.5 seconds, so that time runs out first, even
    // though a = [a] keeps taking memory as well.
    const Case cases[] = {
        {"function FindProxyForURL(url, host) { return 'PROXY ", ProxyScriptEvaluator::kScriptFailed, "SyntaxError",
         30},
        {"function FindProxyForURL(url, host) { throw new RangeError('no proxy today'); }",
         ProxyScriptEvaluator::kScriptFailed, "no proxy today", 30},
        {"function FindProxyForURL(url, host) { while (true) {} }", ProxyScriptEvaluator::kScriptTimedOut, "in time",
         0.5},
        {"function FindProxyForURL(url, host) { var a = []; for (;;) a = [a]; }", ProxyScriptEvaluator::kScriptTimedOut,
         "in time", 0.5},
        // These end on their memory, under a time limit they do not reach.
        {"function FindProxyForURL(url, host) { var s = host; for (;;) s = s + s; }",
         ProxyScriptEvaluator::kScriptOutOfMemory, "out of memory", 300},
        {"function FindProxyForURL(url, host) { var a = []; for (var i = 0;; i++) a.push(i); }",
         ProxyScriptEvaluator::kScriptOutOfMemory, "out of memory", 300},
    };
    for (const Case& c : cases) {
        ErrorRef error;
        // A failure is a null list plus an error; an empty answer, tested below, is a list without
        // entries.
        EXPECT_EQ(evaluate(c.script, "http://h/", &error, c.limit), nullptr) << c.script;
        ASSERT_TRUE(error) << c.script;
        EXPECT_EQ(error->domain(), ProxyScriptEvaluator::kErrorDomain);
        EXPECT_EQ(error->code(), c.code) << c.script;
        EXPECT_NE(error->localizedDescription().find(c.reason), std::string::npos) << error->localizedDescription();
    }
}

TEST(ProxyScriptEvaluatorTest, AnEmptyAnswerIsAnEmptyList) {
    auto list = evaluate("function FindProxyForURL(url, host) { return ''; }", "http://h/");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
}

TEST(ProxyScriptEvaluatorTest, ALargeScriptRunsWithinTheLimits) {
    const std::string script = LargeProxyScript::text();
    ASSERT_GT(script.size(), 400u << 10);
    const struct {
        const char* url;
        const char* host;
    } cases[] = {{"http://www.d11999.branch.example/", "branch.proxy"}, {"http://cdn.site2999.example/", "p3.example"}};
    for (const auto& c : cases) {
        ErrorRef error;
        auto list = evaluate(script.c_str(), c.url, &error, 300);
        // The message is evaluated just when the assertion fails, which is when error is expected
        // to be set.
        ASSERT_TRUE(list) << error->localizedDescription();
        EXPECT_EQ(list->get(0)[ProxyDescription::kCFProxyHostNameKey].string(), c.host);
    }
}

// The caller, forked from this test, is killed while its script loops.
TEST(ProxyScriptEvaluatorTest, TheScriptsProcessEndsWithItsCaller) {
    int scriptProcess = -1;
    const auto foundScriptProcess = [&] {
        // Two levels down: this test's child is the caller, and the caller's child runs the
        // script.
        for (pid_t caller : childrenOf(getpid())) {
            for (pid_t script : childrenOf(caller)) {
                // A process descriptor keeps naming the same process even if its number is reused,
                // and it can be polled although the script's process is not this test's own child.
                // A failed open returns -1, so a later call tries again.
                if (scriptProcess < 0) scriptProcess = static_cast<int>(syscall(SYS_pidfd_open, script, 0));
            }
        }
        return scriptProcess >= 0;
    };
    // The limit of 600 seconds outlasts the 60-second wait below, so an end seen there cannot be
    // the script's own timeout.
    ForkedChild::run([] { evaluate("function FindProxyForURL(url, host) { for (;;) {} }", "http://h/", nullptr, 600); },
                     foundScriptProcess, [&] { return scriptProcess < 0; });
    ASSERT_GE(scriptProcess, 0);
    pollfd ended{scriptProcess, POLLIN, 0};
    // The descriptor turns readable when its process ends, so poll() returns 1 then, and 0 if
    // 60000 milliseconds pass without an end.
    EXPECT_EQ(poll(&ended, 1, 60000), 1) << "the script still runs after its caller was killed";
    // Ends a script process that outlived its caller, so that a failing test leaves no endless
    // loop behind; the result is ignored because the process has normally ended by now.
    syscall(SYS_pidfd_send_signal, scriptProcess, SIGKILL, nullptr, 0);
    close(scriptProcess);
}
