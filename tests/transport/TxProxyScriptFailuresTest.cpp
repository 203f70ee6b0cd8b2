/*
 * Checks the process-wide record of proxy scripts that failed, which is keyed by the script's
 * text. A failure of the script itself bars that text from another run, while a failure of the
 * engine does not, and either kind is logged once however often it is noted.
 */
#include "transport/TxProxyScriptFailures.h"

#include <gtest/gtest.h>

#include "platform/net/ProxyScriptEvaluator.h"

using namespace velora::transport;

TEST(TxProxyScriptFailuresTest, AScriptIsNotRunAgainAfterItFailedUnlessOnlyItsEngineStopped) {
    const struct {
        ProxyScriptEvaluator::ErrorCode code;
        bool runAgain;
    } cases[] = {{ProxyScriptEvaluator::kScriptFailed, false},
                 {ProxyScriptEvaluator::kScriptTimedOut, false},
                 {ProxyScriptEvaluator::kScriptOutOfMemory, false},
                 {ProxyScriptEvaluator::kEngineFailed, true}};
    TxProxyScriptFailures& failures = TxProxyScriptFailures::shared();
    // The record outlives a single pass of this test, so the pass number goes into the script
    // text. Without it, a repeated run in the same process would find its scripts already marked
    // and fail the first check.
    static int runs = 0;
    ++runs;
    for (const auto& c : cases) {
        const std::string script = "// run " + std::to_string(runs) + ", code " + std::to_string(c.code);
        EXPECT_FALSE(failures.hasFailed(script));
        // Capture starts and ends within one case, so a log line from an earlier code cannot be
        // counted here.
        testing::internal::CaptureStderr();
        for (int time = 0; time < 2; ++time) {
            failures.noteFailure(script, Url::parse("file:///etc/proxy.pac"),
                                 *Error::make(ProxyScriptEvaluator::kErrorDomain, c.code, "what the engine said"));
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failures.hasFailed(script), !c.runAgain) << c.code;
        // Equal first and last positions mean at most one match, but they are also equal when
        // nothing was logged. The next check rules that out.
        EXPECT_EQ(log.find("(file:///etc/proxy.pac)"), log.rfind("(file:///etc/proxy.pac)")) << "logged twice: " << log;
        EXPECT_NE(log.find("(file:///etc/proxy.pac)"), std::string::npos) << log;
    }
}
