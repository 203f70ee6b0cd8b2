// Uploads a 256 MiB file in 512 KiB chunks to a sink that drops the bytes
// (nginx on loopback answering every POST with an empty 200): once through
// IClient (one chunk after the other, as the upload queue sends them, with
// the chunk headers of an upload task) and once with one curl run POSTing the
// same chunks, each streamed from a file of its own, with the same headers
// over a kept-alive connection. Reports wall time, throughput and peak memory
// (the client's high-water mark above what it held before; curl's maximum
// resident size).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/RunLoop.h"
#include "support/system/NginxServer.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudAccount.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

constexpr std::int64_t kFileSize = 256ll * 1024 * 1024;
constexpr std::int64_t kChunk = 524288;
constexpr auto kPatience = std::chrono::minutes(5);

class ChunkDone : public ITransferProtocol {
public:
    std::function<void(int)> onCompletion;
    void fileReponse(const std::string&, int status) override { onCompletion(status); }
};

struct Setup {
    NginxServer sink;
    TempDirectory folder;
    std::string path = folder / "big.bin";
    int tasks = 0;

    Setup() {
        std::ofstream file(path, std::ios::binary);
        std::string block(1024 * 1024, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
        for (std::int64_t written = 0; written < kFileSize; written += static_cast<std::int64_t>(block.size())) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        Config& config = Config::getInstance();
        config.setStrMobileNumber(CloudAccount::kDefaultMobileNumber);
        config.setStrAasToken(CloudAccount::kDefaultToken);
    }

    std::string nextTaskID() { return "BENCH" + std::to_string(++tasks); }
    std::string sinkUrl() const { return sink.url("/sink"); }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

void uploadWithClient(const std::string& taskID, const std::string& upUrl) {
    IClient& client = IClient::sharedInstance();
    auto handler = std::make_shared<ChunkDone>();
    std::int64_t sent = 0;
    bool failed = false;
    auto postNext = [&] {
        const std::int64_t end = std::min(sent + kChunk, kFileSize);
        client.registerFileUpLoadHandler(handler, taskID);
        client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", setup().path}, {"upUrl", upUrl},
                                                 {"contentName", "big.bin"}, {"beginPos", sent == 0 ? 0 : sent + 1},
                                                 {"endPos", end}}));
        sent = end;
    };
    bool done = false;
    handler->onCompletion = [&](int status) {
        client.unregisterFileHander(handler, taskID);
        failed = failed || status != 0;
        if (sent < kFileSize && !failed) {
            postNext();
        } else {
            done = true;
        }
    };
    postNext();
    RunLoop::main().runUntil([&] { return done; }, kPatience);
    if (!done || failed) throw std::runtime_error("upload failed");
}

// The chunk files and one curl command line that POSTs them in order, each
// streamed from its file, over one kept-alive connection.
std::vector<std::string> curlArguments(const std::string& taskID, const std::string& upUrl) {
    std::vector<std::string> arguments = {"curl", "-s", "-o", "/dev/null"};
    std::ifstream file(setup().path, std::ios::binary);
    std::vector<char> bytes(kChunk);
    for (std::int64_t first = 0; first < kFileSize; first += kChunk) {
        const std::int64_t length = std::min(kChunk, kFileSize - first);
        const std::string chunkPath = setup().folder / ("chunk" + std::to_string(first / kChunk));
        file.read(bytes.data(), length);
        std::ofstream(chunkPath, std::ios::binary).write(bytes.data(), length);
        if (first > 0) arguments.push_back("--next");
        const std::string headers[] = {
            "Content-Type: name=big.bin",
            "Authorization: " + HttpParam::authorizationValue(),
            "rangeType: 0",
            "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1),
            "contentSize: " + std::to_string(kFileSize),
            "UploadtaskID: " + taskID};
        for (const auto& header : headers) {
            arguments.insert(arguments.end(), {"-H", header});
        }
        // -T streams the file as it sends it (--data-binary @file would read it into memory first).
        arguments.insert(arguments.end(), {"-s", "-o", "/dev/null", "-H", "Expect:", "-X", "POST", "-T", chunkPath, upUrl});
    }
    return arguments;
}

void BM_IClientUpload(benchmark::State& state) {
    long peakAboveBaseKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string taskID = setup().nextTaskID();
        ProcessMemory::resetPeak();
        const long baseline = ProcessMemory::statusKiB("VmRSS:");
        state.ResumeTiming();
        uploadWithClient(taskID, setup().sinkUrl());
        state.PauseTiming();
        peakAboveBaseKiB = std::max(peakAboveBaseKiB, ProcessMemory::statusKiB("VmHWM:") - baseline);
        state.ResumeTiming();
    }
    state.counters["peak_extra_MiB"] = static_cast<double>(peakAboveBaseKiB) / 1024.0;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_CurlUpload(benchmark::State& state) {
    long peakKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto arguments = curlArguments(setup().nextTaskID(), setup().sinkUrl());
        state.ResumeTiming();
        peakKiB = std::max(peakKiB, ProgramRun::runToEnd(std::move(arguments)).ru_maxrss);
    }
    state.counters["curl_peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

}  // namespace

BENCHMARK(BM_IClientUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_MAIN();
