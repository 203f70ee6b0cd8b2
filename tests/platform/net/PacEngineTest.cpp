/*
 * Runs small proxy auto-configuration scripts in PacEngine and checks the text they answer, the
 * helper functions they call and how they fail. evaluate() wraps one JavaScript expression in a
 * FindProxyForURL function and runs it at a fixed moment; expectAll() does this for a table of
 * expressions. The tests of whole scripts build their engines directly. Calendar results rest on
 * the fixed moment, while name lookups go through the machine's resolver.
 */
#include <gtest/gtest.h>

#include "platform/net/PacEngine.h"

using namespace velora::platform::net;

namespace {

constexpr std::time_t kFriday15March2024At103045Utc = 1710498645;
constexpr std::time_t kEightHours = 8 * 3600;
// 8 MiB, or 8388608 bytes, which the growing scripts below must run into.
constexpr std::size_t kHeapLimit = 8u << 20;

// Local time eight hours ahead of universal time, whatever the machine's zone.
PacTimeFunctions::Moment fridayMorning() {
    PacTimeFunctions::Moment moment;
    std::time_t universal = kFriday15March2024At103045Utc, local = universal + kEightHours;
    gmtime_r(&universal, &moment.universal);
    // gmtime_r on a shifted time gives the local fields without consulting the time zone setting:
    // 10:30:45 plus 28800 seconds reads 18:30:45, still on Friday 15 March.
    gmtime_r(&local, &moment.local);
    return moment;
}

// What the script answers when FindProxyForURL returns String(expression).
std::string evaluate(const std::string& expression) {
    // A new engine for each expression, so globals of one script cannot affect the next.
    PacEngine engine(fridayMorning(), kHeapLimit);
    // String() turns booleans and null into text, so a helper's null shows up as "null"; a script
    // that returned null itself would count as failed.
    auto answer = engine.findProxyForURL("function FindProxyForURL(url, host) { return String(" + expression + "); }",
                                         "http://h/", "h");
    return answer.succeeded ? answer.text : "failed: " + answer.text;
}

struct Case {
    const char* expression;
    const char* expected;
};

void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression;
}

}  // namespace

TEST(PacEngineTest, ScriptsSeeTheURLAndHost) {
    PacEngine engine(fridayMorning(), kHeapLimit);
    auto answer = engine.findProxyForURL("function FindProxyForURL(url, host) { return url + ' ' + host; }",
                                         "https://a.example/x?y", "a.example");
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.text, "https://a.example/x?y a.example");
}

TEST(PacEngineTest, HostNameHelpers) {
    expectAll({
        {"isPlainHostName('www')", "true"},
        {"isPlainHostName('www.example.com')", "false"},
        {"dnsDomainIs('www.example.com', '.example.com')", "true"},
        {"dnsDomainIs('WWW.Example.COM', '.example.com')", "true"},
        {"dnsDomainIs('www', '.example.com')", "false"},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www', 'www.example.com')", "true"},
        {"localHostOrDomainIs('www.other.com', 'www.example.com')", "false"},
        {"localHostOrDomainIs('home', 'www.example.com')", "false"},
        {"dnsDomainLevels('www')", "0"},
        {"dnsDomainLevels('www.example.com')", "2"},
        {"shExpMatch('http://h.example/people/ari/index.html', '*/ari/*')", "true"},
        {"shExpMatch('http://h.example/people/montulli/index.html', '*/ari/*')", "false"},
        {"shExpMatch('abc', 'a?c')", "true"},
        {"shExpMatch('ac', 'a?c')", "false"},
        {"shExpMatch('', '*')", "true"},
        {"shExpMatch('abc', '')", "false"},
        {"shExpMatch('mississippi', '*sip*')", "true"},
        {"shExpMatch('mississippi', 'm*i*s*x')", "false"},
        {"shExpMatch('a.b.c', '*.*.*')", "true"},
    });
}

// The unresolvable name has an empty label, so the resolver refuses it before
// any query leaves the machine.
TEST(PacEngineTest, AddressHelpersUseTheResolver) {
    expectAll({
        {"dnsResolve('localhost')", "127.0.0.1"},
        {"dnsResolve('10.1.2.3')", "10.1.2.3"},
        {"dnsResolve('no-such-host..invalid')", "null"},
        {"isResolvable('localhost')", "true"},
        {"isResolvable('no-such-host..invalid')", "false"},
        {"isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0')", "true"},
        {"isInNet('11.1.2.3', '10.0.0.0', '255.0.0.0')", "false"},
        {"isInNet('192.168.7.9', '192.168.7.0', '255.255.255.0')", "true"},
        {"isInNet('localhost', '127.0.0.0', '255.0.0.0')", "true"},
        {"isInNet('10.1.2.3', 'bad', '255.0.0.0')", "false"},
        {"isInNet('no-such-host..invalid', '0.0.0.0', '0.0.0.0')", "false"},
        {"/^\\d+\\.\\d+\\.\\d+\\.\\d+$/.test(myIpAddress())", "true"},
        {"dnsResolve(myIpAddress()) === myIpAddress()", "true"},
    });
}

// The moment is Friday 15 March 2024, 10:30:45 universal time, 18:30:45 local time.
TEST(PacEngineTest, CalendarHelpersReadTheMoment) {
    // Without 'GMT' the local time counts. Ranges of weekdays, months and times wrap when the
    // start lies after the end: FRI to MON holds Friday, DEC to MAR holds March, and 22 to 11
    // holds 10:30. Ranges of years do not wrap, so 2025 to 2020 is empty. Date ranges include
    // their end, as 15 MAR 2024 to the same day shows. Hours in a time range mean the full hour,
    // so 9 to 10 ends before 10:30. Arguments of an unsupported shape, such as day and year
    // without a month, give false.
    expectAll({
        {"weekdayRange('FRI')", "true"},
        {"weekdayRange('fri', 'GMT')", "true"},
        {"weekdayRange('MON', 'THU', 'GMT')", "false"},
        {"weekdayRange('THU', 'SAT')", "true"},
        {"weekdayRange('FRI', 'MON')", "true"},
        {"weekdayRange('SAT', 'MON')", "false"},
        {"weekdayRange('XYZ')", "false"},
        {"weekdayRange()", "false"},
        {"dateRange(15)", "true"},
        {"dateRange(1, 14, 'GMT')", "false"},
        {"dateRange('MAR')", "true"},
        {"dateRange('NOV', 'FEB')", "false"},
        {"dateRange('DEC', 'MAR')", "true"},
        {"dateRange(2024)", "true"},
        {"dateRange(2020, 2023)", "false"},
        {"dateRange(2025, 2020)", "false"},
        {"dateRange(10, 'MAR', 20, 'MAR', 'GMT')", "true"},
        {"dateRange(16, 'MAR', 20, 'MAR')", "false"},
        {"dateRange(20, 'DEC', 15, 'MAR')", "true"},
        {"dateRange('FEB', 2024, 'APR', 2024)", "true"},
        {"dateRange('APR', 2024, 'FEB', 2025)", "false"},
        {"dateRange(15, 'MAR', 2024, 15, 'MAR', 2024)", "true"},
        {"dateRange(16, 'MAR', 2024, 1, 'JAN', 2025)", "false"},
        {"dateRange(1, 'MAR', 2024)", "false"},
        {"dateRange(15, 2024, 16, 2024)", "false"},
        {"dateRange(15, 'MAR', 'APR', 2024)", "false"},
        {"dateRange(0)", "false"},
        {"dateRange(999)", "false"},
        {"dateRange(2024, 1e9)", "false"},
        {"timeRange(18)", "true"},
        {"timeRange(18, 'GMT')", "false"},
        {"timeRange(10, 'GMT')", "true"},
        {"timeRange(10, 11, 'GMT')", "true"},
        {"timeRange(9, 10, 'GMT')", "false"},
        {"timeRange(10, 30, 10, 31, 'GMT')", "true"},
        {"timeRange(10, 31, 11, 0, 'GMT')", "false"},
        {"timeRange(10, 30, 45, 10, 30, 46, 'GMT')", "true"},
        {"timeRange(10, 30, 46, 11, 0, 0, 'GMT')", "false"},
        {"timeRange(22, 11, 'GMT')", "true"},
        {"timeRange(11, 9, 'GMT')", "false"},
        {"timeRange(1, 2, 3)", "false"},
        {"timeRange('ten')", "false"},
    });
}

TEST(PacEngineTest, BrokenScriptsGiveNoAnswer) {
    struct Broken {
        const char* script;
        const char* reason;
    };
    // The scripts fail at different stages: parsing, running the top level, looking up the
    // function, calling it, and reading its answer.
    const Broken cases[] = {
        {"function FindProxyForURL(url, host) { return ", "SyntaxError"},
        {"function FindProxyForURL(url, host) { throw new Error('boom'); }", "boom"},
        {"throw new Error('at load');", "at load"},
        {"var FindProxyForURL = 42;", "defines no FindProxyForURL"},
        {"function FindProxyForURL(url, host) { return null; }", "answered no text"},
        {"function FindProxyForURL(url, host) { return undefinedHelper(host); }", "ReferenceError"},
    };
    for (const Broken& c : cases) {
        PacEngine engine(fridayMorning(), kHeapLimit);
        auto answer = engine.findProxyForURL(c.script, "http://h/", "h");
        EXPECT_FALSE(answer.succeeded) << c.script;
        // A substring search, because the message may carry more text than the reason listed.
        EXPECT_NE(answer.text.find(c.reason), std::string::npos) << c.script << " gave " << answer.text;
    }
}

TEST(PacEngineTest, AScriptThatGrowsWithoutEndFailsAtItsHeapLimit) {
    // The first two grow inside FindProxyForURL and the third while the script loads, so the limit
    // has to hold in both phases. Doubling the one-letter host passes 8 million characters after
    // 23 steps.
    const char* scripts[] = {
        "function FindProxyForURL(url, host) { var s = host; for (;;) s = s + s; }",
        "function FindProxyForURL(url, host) { var a = []; for (var i = 0;; i++) a.push(i); }",
        "var table = []; for (;;) table.push({host: 'h'});",
    };
    for (const char* script : scripts) {
        PacEngine engine(fridayMorning(), kHeapLimit);
        auto answer = engine.findProxyForURL(script, "http://h/", "h");
        EXPECT_FALSE(answer.succeeded) << script;
        EXPECT_TRUE(answer.ranOutOfMemory) << script << " gave " << answer.text;
        // The peak may reach the limit but not pass it, so memory beyond it has to be refused, not
        // noticed afterwards.
        EXPECT_LE(engine.heap().peak(), kHeapLimit) << script;
    }
    PacEngine engine(fridayMorning(), kHeapLimit);
    EXPECT_FALSE(engine.findProxyForURL("function FindProxyForURL(url, host) { return ", "http://h/", "h").ranOutOfMemory)
        << "a script that fails within its heap did not run out of memory";
}
