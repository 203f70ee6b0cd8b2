// Start-up of the `velora` program against the loopback cloud service
// (velora-cloudsim, in a process of its own): from exec until it prints
// "signed in as" (the whole sign-in chain, the portal over HTTPS, then the
// disk size) and until it exits (the folder tree and the first page of the
// first folder later, and the rest of what it shows). Beside it, curl
// runs one HTTPS request to the same service, trusting the same authority:
// exec, loading OpenSSL and its trust, one handshake.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/CloudSimProcess.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

using namespace velora::testsupport;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSignedInLine = "signed in as ";
// The loopback's test subscriber's password (testserver/TestSubscriber.h).
constexpr const char* kPassword = "velora-test-password";

CloudSimProcess& service() {
    static CloudSimProcess shared;
    return shared;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Times {
    double signedInMs = 0;
    double exitedMs = 0;
};

// The service's HTTPS address by the name its certificate carries.
std::string httpsBaseUrl() {
    return "https://localhost" + service().httpsBaseUrl().substr(service().httpsBaseUrl().rfind(':'));
}

Times runVelora(const std::string& dataFolder) {
    FILE* output = nullptr;
    const auto start = Clock::now();
    const pid_t pid = ProgramRun::startReadingOutput(
        {CloudSimProcess::programBeside("velora")},
        {"VELORA_CLOUD_URL=" + service().baseUrl(), "VELORA_CLOUD_HTTPS_URL=" + httpsBaseUrl(),
         "VELORA_TRUSTED_CA_FILE=" + service().authorityFile(), std::string("VELORA_PASSWORD=") + kPassword,
         "VELORA_DATA_DIR=" + dataFolder},
        output);
    Times times;
    char line[4096];
    while (fgets(line, sizeof line, output)) {
        if (times.signedInMs == 0 && std::string_view(line).starts_with(kSignedInLine)) {
            times.signedInMs = millisecondsSince(start);
        }
    }
    fclose(output);
    ProgramRun::awaitSuccess(pid, "velora");
    times.exitedMs = millisecondsSince(start);
    if (times.signedInMs == 0) throw std::runtime_error("velora did not sign in");
    return times;
}

void BM_VeloraStartup(benchmark::State& state) {
    TempDirectory data;
    double signedIn = 0;
    double exited = 0;
    for (auto _ : state) {
        const Times times = runVelora(data.path().string());
        signedIn += times.signedInMs;
        exited += times.exitedMs;
    }
    state.counters["exec_to_signed_in_ms"] = signedIn / static_cast<double>(state.iterations());
    state.counters["exec_to_exit_ms"] = exited / static_cast<double>(state.iterations());
}

void BM_CurlOneHttpsRequest(benchmark::State& state) {
    const std::string url = httpsBaseUrl() + "/";
    for (auto _ : state) {
        ProgramRun::runToEnd({"curl", "-s", "-o", "/dev/null", "--cacert", service().authorityFile(), url});
    }
}

}  // namespace

BENCHMARK(BM_VeloraStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_CurlOneHttpsRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK_MAIN();
