// Lists a folder of 10,000 and one of 200,000 files (Chinese names, so the
// reply is UTF-8 beyond ASCII) from the loopback cloud service, run by this
// program in a child process of its own so that its memory is not counted:
// once through IClient (request, reply body, text, XML tree, one dictionary
// per entry) and once with curl POSTing the same request. Reports wall time,
// the client's CPU time of all its threads (the client's work; the service
// works in the other process), the reply's size and peak memory: the
// high-water mark above what the process held before, its ratio to the reply,
// and getrusage's maximum resident size (curl's for the peer). Then the
// reply's reading alone, on the bytes curl fetched, beside libxml2's reader
// streaming through the same bytes (what xmllint --stream --noout does): the
// two alternate in each iteration, so the ratio holds on a loaded machine,
// and the CPU per entry at both sizes shows whether the reading is linear. A run that
// fails is reported as the benchmark's error, and the service goes with
// this program however it ends.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "support/system/ProcessMemory.h"
#include "support/system/ProgramRun.h"
#include "testserver/CloudService.h"
#include "testserver/TestServer.h"
#include "transport/TxHTTPRequest.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;
using velora::transport::TxHTTPRequest;

namespace {

constexpr const char* kServeFlag = "--serve-listings";
constexpr std::int64_t kSizes[] = {10000, 200000};
constexpr auto kPatience = std::chrono::minutes(5);

double cpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double selfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

long selfMaxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child: a service whose folders hold the listed files, one folder per
// size, named by its size. Prints its address and the folders' ids, then
// serves until SIGTERM, which also comes when the benchmark ends.
int serveListings() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 1;
    TestServer server;
    CloudService cloud(server);
    std::string line = "";
    for (std::int64_t size : kSizes) {
        const auto folder = cloud.store().createCatalog(cloud.store().rootCatalogID(), std::to_string(size));
        for (std::int64_t i = 0; i < size; ++i) {
            cloud.store().addContent(folder.value.catalogID, "照片 " + std::to_string(i) + ".jpg", Bytes{});
        }
        line += " " + folder.value.catalogID;
    }
    server.start();
    std::cout << server.baseUrl() << line << std::endl;
    int received = 0;
    sigwait(&stop, &received);
    return 0;
}

class ListingService {
public:
    ListingService() {
        FILE* output = nullptr;
        pid_ = ProgramRun::startReadingOutput({std::filesystem::read_symlink("/proc/self/exe").string(), kServeFlag},
                                              {}, output);
        char line[512] = {};
        const bool said = fgets(line, sizeof line, output) != nullptr;
        fclose(output);
        if (!said) {
            stop();
            throw std::runtime_error("the listing service said nothing");
        }
        std::istringstream words(line);
        words >> baseUrl_;
        for (std::string id; words >> id;) folderIDs_.push_back(id);
        Config& config = Config::getInstance();
        config.setStrOseServer(baseUrl_ + Config::kCloudRoot);
        config.setStrMobileNumber(CloudAccount::kDefaultMobileNumber);
        config.setStrAasToken(CloudAccount::kDefaultToken);
        // A loaded machine takes its time to make the largest reply: the
        // client waits for it as long as the benchmark does.
        TxHTTPRequest::setDefaultTimeOutSeconds(std::chrono::duration<double>(kPatience).count());
    }
    ~ListingService() { stop(); }
    const std::string& folderOfSize(std::int64_t size) const {
        return folderIDs_.at(size == kSizes[0] ? 0 : 1);
    }

private:
    pid_t pid_ = 0;
    std::string baseUrl_;
    std::vector<std::string> folderIDs_;

    void stop() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
};

ListingService& service() {
    static ListingService shared;
    return shared;
}

DictRef listingRequest(std::int64_t size) {
    return Dict::make({{"MSISDN", CloudAccount::kDefaultMobileNumber},
                       {"catalogID", service().folderOfSize(size)},
                       {"startNumber", 1},
                       {"endNumber", size}});
}

class OneReply : public ICloudProtocolUI {
public:
    DictRef dict;
    int status = -99;
    bool arrived = false;
    void handleResponse(const DictRef& reply, int, int replyStatus) override {
        dict = reply;
        status = replyStatus;
        arrived = true;
    }
};

std::size_t listWithClient(std::int64_t size) {
    IClient& client = IClient::sharedInstance();
    auto handler = std::make_shared<OneReply>();
    client.registerResponseHandler(handler, Catalog::CloudRequestGetDisk);
    if (client.postRequest(listingRequest(size), Catalog::CloudRequestGetDisk) == 0) {
        RunLoop::main().runUntil([&] { return handler->arrived; }, kPatience);
    }
    client.unregisterResponseHander(handler, Catalog::CloudRequestGetDisk);
    if (!handler->arrived) throw std::runtime_error("the client's listing got no answer");
    if (handler->status != 0) {
        throw std::runtime_error("the client's listing failed with status " + std::to_string(handler->status));
    }
    const ArrayRef entries = handler->dict->get("contentList").array();
    return entries ? entries->size() : 0;
}

struct CurlRun {
    double cpuSeconds = 0;
    long maxRssKiB = 0;
    std::uintmax_t replyBytes = 0;
};

CurlRun listWithCurl(std::int64_t size, const std::string& replyPath) {
    Catalog catalog;
    const auto param = catalog.createXmlRequest(listingRequest(size), Catalog::CloudRequestGetDisk);
    std::vector<std::string> arguments = {"curl", "-s", "-o", replyPath, "--data-binary", *param->strBody()};
    for (const auto& [name, value] : *param->dictHead()) {
        arguments.insert(arguments.end(), {"-H", name + ": " + value.stringValue()});
    }
    arguments.push_back(*param->strUrl());
    const rusage usage = ProgramRun::runToEnd(std::move(arguments));
    return {cpuSeconds(usage), usage.ru_maxrss, std::filesystem::file_size(replyPath)};
}

std::string replyPath() {
    return (std::filesystem::temp_directory_path() / ("listing-" + std::to_string(getpid()))).string();
}

// Runs a benchmark's body; a failure (the service, the client or curl) ends
// it as the benchmark's error instead of ending the program.
template <class Body>
void reportingFailure(benchmark::State& state, Body body) {
    try {
        body();
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

void listWithClientMeasured(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    service();
    double cpu = 0;
    long peakAboveBaseKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProcessMemory::resetPeak();
        const long baseline = ProcessMemory::statusKiB("VmRSS:");
        const double cpuBefore = selfCpuSeconds();
        state.ResumeTiming();
        const std::size_t entries = listWithClient(size);
        state.PauseTiming();
        cpu += selfCpuSeconds() - cpuBefore;
        peakAboveBaseKiB = std::max(peakAboveBaseKiB, ProcessMemory::statusKiB("VmHWM:") - baseline);
        if (static_cast<std::int64_t>(entries) != size) throw std::runtime_error("the client's listing came short");
        state.ResumeTiming();
    }
    const double replyBytes = static_cast<double>(listWithCurl(size, replyPath()).replyBytes);
    std::filesystem::remove(replyPath());
    state.counters["client_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["reply_MiB"] = replyBytes / (1 << 20);
    state.counters["peak_extra_MiB"] = static_cast<double>(peakAboveBaseKiB) / 1024.0;
    state.counters["peak_per_reply_byte"] = static_cast<double>(peakAboveBaseKiB) * 1024 / replyBytes;
    state.counters["maxrss_MiB"] = static_cast<double>(selfMaxRssKiB()) / 1024.0;
}

void listWithCurlMeasured(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    service();
    CurlRun run;
    double cpu = 0;
    long peakKiB = 0;
    for (auto _ : state) {
        run = listWithCurl(size, replyPath());
        cpu += run.cpuSeconds;
        peakKiB = std::max(peakKiB, run.maxRssKiB);
    }
    std::filesystem::remove(replyPath());
    state.counters["curl_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["reply_MiB"] = static_cast<double>(run.replyBytes) / (1 << 20);
    state.counters["curl_maxrss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string listingReply(std::int64_t size) {
    listWithCurl(size, replyPath());
    std::ifstream file(replyPath(), std::ios::binary);
    std::string reply{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::filesystem::remove(replyPath());
    return reply;
}

// The reply read as IClient reads it (the text as the transport hands it over,
// not copied), and the dictionary let go.
std::size_t parseWithClient(const OptionalText& reply) {
    auto dict = Dict::make();
    if (Catalog().parseXml(reply, Catalog::CloudRequestGetDisk, dict) != 0) {
        throw std::runtime_error("the client did not read the reply");
    }
    const ArrayRef entries = dict->get("contentList").array();
    return entries ? entries->size() : 0;
}

std::size_t readWithLibxml2(const std::string& reply) {
    xmlTextReaderPtr reader = xmlReaderForMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, 0);
    std::size_t nodes = 0;
    int step = reader ? xmlTextReaderRead(reader) : -1;
    for (; step == 1; step = xmlTextReaderRead(reader)) ++nodes;
    if (reader) xmlFreeTextReader(reader);
    if (step != 0) throw std::runtime_error("libxml2's reader did not read the reply");
    return nodes;
}

void parseBesideReaderMeasured(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    const OptionalText reply = listingReply(size);
    double client = 0, reader = 0;
    for (auto _ : state) {
        double start = threadCpuSeconds();
        const std::size_t entries = parseWithClient(reply);
        client += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        benchmark::DoNotOptimize(readWithLibxml2(*reply));
        reader += threadCpuSeconds() - start;
        if (static_cast<std::int64_t>(entries) != size) throw std::runtime_error("the client's reading came short");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["client_cpu_ms"] = client * 1000 / iterations;
    state.counters["reader_cpu_ms"] = reader * 1000 / iterations;
    state.counters["client_per_reader"] = client / reader;
    state.counters["client_ns_per_entry"] = client * 1e9 / iterations / static_cast<double>(size);
    state.counters["reader_ns_per_entry"] = reader * 1e9 / iterations / static_cast<double>(size);
    state.counters["reply_MiB"] = static_cast<double>(reply->size()) / (1 << 20);
}

void BM_ParseBesideReader(benchmark::State& state) {
    reportingFailure(state, [&] { parseBesideReaderMeasured(state); });
}

void BM_IClientListing(benchmark::State& state) {
    reportingFailure(state, [&] { listWithClientMeasured(state); });
}

void BM_CurlListing(benchmark::State& state) {
    reportingFailure(state, [&] { listWithCurlMeasured(state); });
}

}  // namespace

BENCHMARK(BM_IClientListing)->Arg(kSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_CurlListing)->Arg(kSizes[0])->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_IClientListing)->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CurlListing)->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ParseBesideReader)->Arg(kSizes[0])->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ParseBesideReader)->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kServeFlag) == 0) return serveListings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
