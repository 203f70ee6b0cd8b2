// The upload queue (Uploader) sending to velora-cloudsim in a process of its
// own: 1,000 files of 4 KiB (and 4,000, the queue alone), and separately 10
// files of 64 MiB, each with its registration (type 5000), its chunks and the
// queue's archive writes.
// Beside it, curl sends the same requests: one run posts the registrations
// over a kept-alive connection, a second one the chunks with the task ids
// they returned. Reports wall time, from queueing the first file to the
// last one uploaded, files per second over it for the small files, and
// throughput net of the queue's fixed pauses (0.5 s after the batch, 0.3 s
// before every chunk after the first), which are subtracted. The queue's
// main thread (this one) reports its CPU time per file, which is to stay
// flat as the queue grows. Peak memory: the queue's high-water mark above
// what the process held before, against curl's maximum resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CloudClient/int/business/Transfer.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UploadDigests.h"
#include "Classes/session/transfers/Uploader.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "CloudSimSession.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudAccount.h"

using namespace velora::app;
using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kChunk = Uploader::kChunkSize;
constexpr std::int64_t kSmallSize = 4 * 1024;
constexpr int kSmallFiles = 1000;
// Four times the queue: a change to it is to cost what it changes, so the
// files a second are to hold.
constexpr int kManySmallFiles = 4000;
constexpr std::int64_t kLargeSize = 64ll * 1024 * 1024;
constexpr int kLargeFiles = 10;
constexpr auto kPatience = std::chrono::minutes(30);

struct Setup : CloudSimSession {
    int round = 0;
};

Setup& setup() {
    static Setup shared;
    return shared;
}

// Files of this round: bytes no earlier round sent, so the server never
// holds one already.
std::vector<std::string> writeFiles(const std::string& prefix, int count, std::int64_t size) {
    const int round = ++setup().round;
    std::vector<std::string> paths;
    std::string block(static_cast<std::size_t>(std::min<std::int64_t>(size, 1024 * 1024)), '\0');
    for (int file = 0; file < count; ++file) {
        const std::string path = setup().folder / (prefix + std::to_string(file) + ".bin");
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + file * 7 + round * 13) % 251);
        for (std::int64_t written = 0; written < size; written += static_cast<std::int64_t>(block.size())) {
            out.write(block.data(), std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), size - written));
        }
        paths.push_back(path);
    }
    return paths;
}

std::shared_ptr<UploadInfo> requestFor(const std::string& path) {
    auto info = std::make_shared<UploadInfo>(CloudAccount::kDefaultMobileNumber, std::nullopt, std::nullopt, nullptr,
                                             TransferTypeDocument);
    info->addUploadConent(std::make_shared<UploadContentInfo>(path, std::filesystem::path(path).filename().string(), ""));
    return info;
}

// Seconds the queue waits by design for these files.
double fixedPauses(int files, std::int64_t size) {
    const std::int64_t chunks = (size + kChunk - 1) / kChunk;
    return Uploader::kBatchPause + files * (chunks - 1) * Uploader::kChunkPause;
}

void uploadWithQueue(const std::vector<std::string>& paths) {
    std::filesystem::remove(Paths::documentsDirectory() + "/" + CloudAccount::kDefaultMobileNumber + Uploader::kArchiveSuffix);
    auto queue = std::make_shared<Uploader>();
    queue->reloadUploadData();
    for (const auto& path : paths) queue->addUploadInfo(requestFor(path));
    queue->upload();
    const bool done = RunLoop::main().runUntil(
        [&] {
            return queue->uploadInfos().empty() && queue->uploadTasks().empty() &&
                   queue->finishedTaskCount() == paths.size();
        },
        kPatience);
    if (!done) throw std::runtime_error("the upload queue did not finish");
}

std::vector<std::string> headerArguments(const DictRef& headers) {
    std::vector<std::string> arguments;
    for (const auto& [name, value] : *headers) arguments.insert(arguments.end(), {"-H", name + ": " + value.stringValue()});
    return arguments;
}

struct Registered {
    std::string taskID;
    std::string address;
};

// One curl run posting every registration, each reply to a file of its own.
rusage registerWithCurl(const std::vector<std::string>& paths, std::vector<Registered>& registered) {
    std::vector<std::string> arguments = {"curl", "-s"};
    std::vector<std::string> replies;
    Transfer transfer;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto request = requestFor(paths[i]);
        const auto param = transfer.createXmlRequest(request->uploadInfoDict(*UploadDigests::of(request->filePaths(), {})),
                                                     Transfer::CloudRequestPcUploadFileRequest);
        const std::string body = setup().folder / ("register" + std::to_string(i) + ".xml");
        std::ofstream(body, std::ios::binary) << param->strBody().value_or("");
        replies.push_back(setup().folder / ("registered" + std::to_string(i) + ".xml"));
        if (i > 0) arguments.push_back("--next");
        const auto headers = headerArguments(param->dictHead());
        arguments.insert(arguments.end(), headers.begin(), headers.end());
        arguments.insert(arguments.end(), {"-s", "-H", "Expect:", "-X", "POST", "--data-binary", "@" + body, "-o",
                                           replies.back(), param->strUrl().value_or("")});
    }
    const rusage usage = ProgramRun::runToEnd(std::move(arguments));
    const std::regex taskID("<uploadTaskID>([^<]*)</uploadTaskID>");
    const std::regex address("<redirectionUrl>([^<]*)</redirectionUrl>");
    for (const auto& reply : replies) {
        std::stringstream text;
        text << std::ifstream(reply).rdbuf();
        const std::string xml = text.str();
        std::smatch id, url;
        if (!std::regex_search(xml, id, taskID) || !std::regex_search(xml, url, address)) {
            throw std::runtime_error("no task in " + reply);
        }
        registered.push_back({id[1], url[1]});
    }
    return usage;
}

// One curl run sending every chunk of every file, each streamed from a file
// of its own, over one kept-alive connection, with the client's chunk headers.
rusage sendChunksWithCurl(const std::vector<std::string>& paths, std::int64_t size, const std::vector<Registered>& registered) {
    std::vector<std::string> arguments = {"curl", "-s", "-o", "/dev/null"};
    std::vector<char> bytes(kChunk);
    int chunkFiles = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::ifstream file(paths[i], std::ios::binary);
        const std::string name = std::filesystem::path(paths[i]).filename().string();
        for (std::int64_t first = 0; first < size; first += kChunk) {
            const std::int64_t length = std::min(kChunk, size - first);
            const std::string chunkPath = setup().folder / ("chunk" + std::to_string(chunkFiles++));
            file.read(bytes.data(), length);
            std::ofstream(chunkPath, std::ios::binary).write(bytes.data(), length);
            if (arguments.size() > 4) arguments.push_back("--next");
            const std::string headers[] = {"Content-Type: name=" + name,
                                           "Authorization: " + HttpParam::authorizationValue(),
                                           "rangeType: 0",
                                           "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1),
                                           "contentSize: " + std::to_string(size),
                                           "UploadtaskID: " + registered[i].taskID};
            for (const auto& header : headers) arguments.insert(arguments.end(), {"-H", header});
            arguments.insert(arguments.end(),
                             {"-s", "-o", "/dev/null", "-H", "Expect:", "-X", "POST", "-T", chunkPath, registered[i].address});
        }
    }
    return ProgramRun::runToEnd(std::move(arguments));
}

void reportRates(benchmark::State& state, double seconds, double pauses, int files, std::int64_t size) {
    const double net = std::max(seconds - pauses, 1e-9);
    state.counters["wall_s"] = seconds;
    state.counters["files_per_s"] = files / seconds;
    state.counters["net_s"] = net;
    state.counters["net_MiB_per_s"] = static_cast<double>(files) * static_cast<double>(size) / (1024.0 * 1024.0) / net;
    state.counters["net_files_per_s"] = files / net;
}

// Sends fresh files once per round, timing the sending alone; the mean
// seconds of a round.
double timeRounds(benchmark::State& state, const char* prefix, int files, std::int64_t size,
                  const std::function<void(const std::vector<std::string>&)>& send) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto paths = writeFiles(prefix, files, size);
        const auto start = Clock::now();
        state.ResumeTiming();
        send(paths);
        state.PauseTiming();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    return seconds / static_cast<double>(state.iterations());
}

double mainThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void queueRun(benchmark::State& state, const char* prefix, int files, std::int64_t size) {
    long peakAboveBaseKiB = 0;
    double cpuSeconds = 0;
    const double seconds = timeRounds(state, prefix, files, size, [&](const std::vector<std::string>& paths) {
        ProcessMemory::resetPeak();
        const long baseline = ProcessMemory::statusKiB("VmRSS:");
        const double cpuBefore = mainThreadCpuSeconds();
        uploadWithQueue(paths);
        cpuSeconds += mainThreadCpuSeconds() - cpuBefore;
        peakAboveBaseKiB = std::max(peakAboveBaseKiB, ProcessMemory::statusKiB("VmHWM:") - baseline);
    });
    reportRates(state, seconds, fixedPauses(files, size), files, size);
    state.counters["main_cpu_ms_per_file"] = cpuSeconds * 1000 / static_cast<double>(state.iterations()) / files;
    state.counters["peak_extra_MiB"] = static_cast<double>(peakAboveBaseKiB) / 1024.0;
}

void curlRun(benchmark::State& state, const char* prefix, int files, std::int64_t size) {
    long peakKiB = 0;
    const double seconds = timeRounds(state, prefix, files, size, [&](const std::vector<std::string>& paths) {
        std::vector<Registered> registered;
        peakKiB = std::max(peakKiB, registerWithCurl(paths, registered).ru_maxrss);
        peakKiB = std::max(peakKiB, sendChunksWithCurl(paths, size, registered).ru_maxrss);
    });
    reportRates(state, seconds, 0, files, size);
    state.counters["curl_peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void BM_QueueSmallFiles(benchmark::State& state) { queueRun(state, "small", kSmallFiles, kSmallSize); }
void BM_CurlSmallFiles(benchmark::State& state) { curlRun(state, "small", kSmallFiles, kSmallSize); }
void BM_QueueManySmallFiles(benchmark::State& state) { queueRun(state, "many", kManySmallFiles, kSmallSize); }
void BM_QueueLargeFiles(benchmark::State& state) { queueRun(state, "large", kLargeFiles, kLargeSize); }
void BM_CurlLargeFiles(benchmark::State& state) { curlRun(state, "large", kLargeFiles, kLargeSize); }

}  // namespace

BENCHMARK(BM_QueueSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CurlSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_QueueManySmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_QueueLargeFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CurlLargeFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
