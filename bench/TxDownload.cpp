// Downloads a 256 MiB file from nginx on loopback into a file, once with
// TxHTTPRequest and once with `curl -o`, reporting wall time and peak memory
// (the request's process high-water mark above what it held before; curl's
// own maximum resident size).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "support/system/NginxServer.h"
#include "support/system/ProcessMemory.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::platform;
using namespace velora::testsupport;
using namespace velora::transport;

// Both benchmarks fetch the same file from one shared server to one shared destination path, so
// their runs must follow one another. Each iteration removes the last copy with the clock paused,
// then times a whole transfer. A failed transfer throws, so it never counts as a fast one.
extern char** environ;

namespace {

constexpr std::size_t kFileSize = 256ull * 1024 * 1024;

void writeBigFile(const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    std::string block(1024 * 1024, '\0');
    // 131 and 251 share no factor, so the bytes run through all of 0 to 250 before repeating: 0,
    // 131, 11, 142 and so on.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
    // Writes whole blocks, so kFileSize must stay a multiple of 1 MiB; otherwise the file would
    // overshoot and fail the size check after the download.
    for (std::size_t written = 0; written < kFileSize; written += block.size()) file.write(block.data(), block.size());
}

// Stopped at exit, so that nginx does not outlive the run.
NginxServer& server() {
    static NginxServer nginx;
    // Initialised once, after nginx, whose root it needs; later calls reuse the file.
    static bool written = (writeBigFile(nginx.root() / "big.bin"), true);
    (void)written;
    return nginx;
}

// Beside the served root, not in it. The first call also starts the server and writes the big
// file, which the benchmarks let happen while paused.
std::string destination() { return (server().root().parent_path() / "downloaded.bin").string(); }

void downloadWithRequest() {
    auto request = TxHTTPRequest::requestWithURL(Url::parse(server().url("/big.bin")));
    request->setDownloadDestinationPath(destination());
    bool done = false;
    request->setCompletionBlock([&] { done = true; });
    request->setFailedBlock([&] { done = true; });
    request->startAsynchronous();
    // Completion and failure both end the wait; the error and the size on disk then decide the
    // outcome.
    RunLoop::main().runUntil([&] { return done; }, std::chrono::minutes(5));
    if (!request->error() && std::filesystem::file_size(destination()) == kFileSize) return;
    throw std::runtime_error("download failed");
}

long downloadWithCurl() {
    std::string url = server().url("/big.bin");
    std::string output = destination();
    char* argv[] = {const_cast<char*>("curl"), const_cast<char*>("-s"), const_cast<char*>("-o"), output.data(),
                    url.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) throw std::runtime_error("no curl");
    int status = 0;
    rusage usage{};
    // Reaps this child and reads its usage alone; Linux gives ru_maxrss in KiB.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
    return usage.ru_maxrss;
}

void BM_TxHTTPRequestDownload(benchmark::State& state) {
    long peakAboveBaseKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(destination());
        // The high-water mark never falls by itself, so an earlier peak would hide this
        // download's.
        ProcessMemory::resetPeak();
        long baseline = ProcessMemory::statusKiB("VmRSS:");
        state.ResumeTiming();
        downloadWithRequest();
        peakAboveBaseKiB = std::max(peakAboveBaseKiB, ProcessMemory::statusKiB("VmHWM:") - baseline);
    }
    state.counters["peak_extra_MiB"] = static_cast<double>(peakAboveBaseKiB) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_CurlDownload(benchmark::State& state) {
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(destination());
        state.ResumeTiming();
        peakKiB = std::max(peakKiB, downloadWithCurl());
    }
    state.counters["curl_peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

}  // namespace

// Wall time, because CPU time of this thread would miss work done in curl's process.
BENCHMARK(BM_TxHTTPRequestDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
