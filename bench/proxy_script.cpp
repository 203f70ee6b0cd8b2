// What a request waits for while a proxy script chooses its proxy, and what
// the script's process takes: a script of the largest kind networks hand out,
// and two that grow without end, each run as the program runs them (in a
// child under its limits), with the peak of its heap when the engine runs it
// here. Figures are measured in a process of their own, whose one child is
// the script's, so that its peak is the script's alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/net/PacEngine.h"
#include "platform/net/ProxyScriptEvaluator.h"
#include "support/net/LargeProxyScript.h"
#include "support/system/ChildFigures.h"
#include "support/system/ProcessMemory.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testsupport;

namespace {

constexpr double kKiBPerMiB = 1024;

struct ScriptFigures {
    double seconds = 0;
    long callerKiB = 0;      // resident in the caller when the script's process starts
    long scriptPeakKiB = 0;  // the script's process at its peak, the caller's pages it shares among them
    double heapPeakMiB = 0;  // the script's heap at its peak
    bool answered = false;
};

const std::string& scriptFor(int which) {
    static const std::string scripts[] = {
        LargeProxyScript::text(),
        "function FindProxyForURL(url, host) { var s = host; for (;;) s = s + s; }",
        "function FindProxyForURL(url, host) { var a = []; for (var i = 0;; i++) a.push(i); }",
    };
    return scripts[which];
}

void evaluateAndReport(const std::string& script, int reply) {
    ScriptFigures figures;
    figures.callerKiB = ProcessMemory::statusKiB("VmRSS:");
    const auto started = std::chrono::steady_clock::now();
    ErrorRef error;
    figures.answered = ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(
                           script, *Url::parse("http://www.d11999.branch.example/"), &error) != nullptr;
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    figures.scriptPeakKiB = children.ru_maxrss;
    PacEngine engine(PacTimeFunctions::Moment::at(Date{0}), ProxyScriptEvaluator::kHeapLimit);
    engine.findProxyForURL(script, "http://www.d11999.branch.example/", "www.d11999.branch.example");
    figures.heapPeakMiB = static_cast<double>(engine.heap().peak()) / (1 << 20);
    (void)write(reply, &figures, sizeof figures);
    _exit(0);
}

void BM_ProxyScript(benchmark::State& state) {
    const std::string& script = scriptFor(static_cast<int>(state.range(0)));
    ScriptFigures figures;
    for (auto _ : state) {
        figures = ChildFigures::measure<ScriptFigures>([&](int reply) { evaluateAndReport(script, reply); },
                                                       "the script's run");
        state.SetIterationTime(figures.seconds);
    }
    state.counters["script_kib"] = static_cast<double>(script.size()) / 1024;
    state.counters["answered"] = figures.answered;
    state.counters["caller_mib"] = figures.callerKiB / kKiBPerMiB;
    state.counters["script_peak_mib"] = figures.scriptPeakKiB / kKiBPerMiB;
    state.counters["heap_peak_mib"] = figures.heapPeakMiB;
}

}  // namespace

// 0: the large script, 1: a string that doubles, 2: an array that grows.
BENCHMARK(BM_ProxyScript)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
