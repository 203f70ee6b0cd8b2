// A reply head of N distinct header fields, read whole and in 1 KiB pieces:
// the time must grow with N, not with N squared (250 KB of fields once took
// seconds of the network thread).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/net/HTTPResponseParser.h"

using namespace velora::platform::net;

namespace {

std::string replyWithFields(std::int64_t fields) {
    std::string reply = "HTTP/1.1 200 OK\r\n";
    for (std::int64_t i = 0; i < fields; ++i) reply += "X-Field-" + std::to_string(i) + ": value\r\n";
    return reply + "Content-Length: 0\r\n\r\n";
}

void readHead(benchmark::State& state, std::size_t piece) {
    const std::string reply = replyWithFields(state.range(0));
    const std::size_t step = piece ? piece : reply.size();
    for (auto _ : state) {
        HTTPResponseParser parser("GET");
        std::string body;
        for (std::size_t at = 0; at < reply.size(); at += step) parser.consume(std::string_view(reply).substr(at, step), body);
        benchmark::DoNotOptimize(parser.response());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

void BM_HeadWhole(benchmark::State& state) { readHead(state, 0); }
void BM_HeadInPieces(benchmark::State& state) { readHead(state, 1024); }

}  // namespace

BENCHMARK(BM_HeadWhole)->RangeMultiplier(4)->Range(256, 16384)->Complexity();
BENCHMARK(BM_HeadInPieces)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

BENCHMARK_MAIN();
