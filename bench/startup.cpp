// Start-up of the `velora` program against the loopback cloud service
// (velora-cloudsim, in a process of its own): from exec until its first
// request reaches the service (a listening socket stands in for it), until
// the line "signed in as" arrives (the whole sign-in chain, the portal over
// HTTPS, then the disk size; velora prints each line when it is known) and
// until it exits (the folder tree and the first page of the first folder
// later, and the rest of what it shows). The sign-in is also given less its
// fixed step (the authentication request waits 0.3 s after the portal's
// reply). Beside it, curl runs one HTTPS request to the same service,
// trusting the same authority: exec, loading OpenSSL and its trust, one
// handshake.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/system/CloudSimProcess.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"

using namespace velora::testsupport;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSignedInLine = "signed in as ";
// The loopback's test subscriber's password (testserver/TestSubscriber.h).
constexpr const char* kPassword = "velora-test-password";
// The sign-in chain's own wait between the portal's reply and the next request.
constexpr double kFixedSignInStepsMs = 300;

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

std::vector<std::string> veloraVariables(const std::string& cloudUrl, const std::string& httpsUrl,
                                         const std::string& dataFolder) {
    return {"VELORA_CLOUD_URL=" + cloudUrl, "VELORA_CLOUD_HTTPS_URL=" + httpsUrl,
            "VELORA_TRUSTED_CA_FILE=" + service().authorityFile(), std::string("VELORA_PASSWORD=") + kPassword,
            "VELORA_DATA_DIR=" + dataFolder, "VELORA_HEADLESS=1"};
}

// From exec until velora's first connection to the service: a socket listens
// where the service would, and velora is stopped once it connects.
double execToFirstRequestMs(const std::string& dataFolder) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no listening socket");
    }
    const std::string port = std::to_string(ntohs(address.sin_port));
    FILE* output = nullptr;
    const auto start = Clock::now();
    const pid_t pid =
        ProgramRun::startReadingOutput({CloudSimProcess::programBeside("velora")},
                                       veloraVariables("http://127.0.0.1:" + port, "https://localhost:" + port,
                                                       dataFolder),
                                       output);
    const int connection = accept(listener, nullptr, nullptr);
    const double elapsed = millisecondsSince(start);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fclose(output);
    if (connection >= 0) close(connection);
    close(listener);
    if (connection < 0) throw std::runtime_error("velora never connected");
    return elapsed;
}

Times runVelora(const std::string& dataFolder) {
    FILE* output = nullptr;
    const auto start = Clock::now();
    const pid_t pid = ProgramRun::startReadingOutput({CloudSimProcess::programBeside("velora")},
                                                     veloraVariables(service().baseUrl(), httpsBaseUrl(), dataFolder),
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
    double firstRequest = 0;
    double signedIn = 0;
    double exited = 0;
    for (auto _ : state) {
        firstRequest += execToFirstRequestMs(data.path().string());
        const Times times = runVelora(data.path().string());
        signedIn += times.signedInMs;
        exited += times.exitedMs;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["exec_to_first_request_ms"] = firstRequest / runs;
    state.counters["exec_to_signed_in_ms"] = signedIn / runs;
    state.counters["signed_in_less_fixed_steps_ms"] = signedIn / runs - kFixedSignInStepsMs;
    state.counters["exec_to_exit_ms"] = exited / runs;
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
