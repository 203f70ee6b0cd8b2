// Decodes one generated 20 MB JSON document with both of the system's codecs
// and, for comparison, with simdjson (its DOM parser, the peer to reach) and
// nlohmann/json.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <random>
#include <string>
#include <vector>

#include "formats/json/JSONDecoder.h"
#include "formats/json/StdJsonParser.h"

using namespace velora::formats::json;

namespace {

const std::size_t kDocumentSize = 20 * 1024 * 1024;

// Records like a catalog reply: nested objects and arrays, texts with escapes
// and Chinese, integers and decimals. Keys repeat, as in real replies.
std::string record(std::mt19937& random, int index) {
    std::uniform_int_distribution<int> small(0, 99999);
    std::string text = "{\"contentID\":\"" + std::to_string(small(random)) + "a1b2c3\",";
    text += "\"contentName\":\"照片 \\\"" + std::to_string(index) + "\\\"\\n\\u00e9t\\u00e9\\/2012.jpg\",";
    text += "\"contentSize\":" + std::to_string(small(random) * 1021) + ",";
    text += "\"ratio\":" + std::to_string(small(random) / 977.0) + ",";
    text += "\"shared\":" + std::string(index % 2 ? "true" : "false") + ",\"owner\":null,";
    text += "\"tags\":[\"家庭\",\"travel\",\"tab\\there\"," + std::to_string(-small(random)) + "],";
    text += "\"path\":{\"catalogID\":\"" + std::to_string(small(random)) +
            "\",\"depth\":3,\"parent\":{\"catalogName\":\"我的相册\",\"childNodeList\":[{},[],[1e3,2.5E-3]]}}}";
    return text;
}

const std::string& document() {
    static const std::string text = [] {
        std::mt19937 random(7);
        std::string out = "{\"contentList\":[";
        for (int i = 0; out.size() < kDocumentSize; ++i) {
            if (i > 0) out += ',';
            out += record(random, i);
        }
        return out + "],\"resultCode\":\"0\"}";
    }();
    return text;
}

// A reply of a few records, as most replies are.
const std::string& smallReply() {
    static const std::string text = [] {
        std::mt19937 random(11);
        std::string out = "{\"contentList\":[";
        for (int i = 0; i < 5; ++i) out += (i > 0 ? "," : "") + record(random, i);
        return out + "],\"resultCode\":\"0\"}";
    }();
    return text;
}

// One decoder for every round: its cache carries keys and values from round to round.
void decodeWithOneDecoder(benchmark::State& state, const std::string& text) {
    JSONDecoder decoder;
    for (auto _ : state) {
        Value value = decoder.objectWithUTF8String(text.data(), text.size());
        if (value.isNil()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The entry point the system calls: a decoder of its own per call, plain containers.
void decodeWithEntryPoint(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        Value value = JSONDecoder::objectFromJSONString(text);
        if (value.isNil()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_JSONDecoder(benchmark::State& state) { decodeWithOneDecoder(state, document()); }
void BM_JSONDecoderPlainContainers(benchmark::State& state) { decodeWithEntryPoint(state, document()); }
void BM_JSONDecoderSmallReplies(benchmark::State& state) { decodeWithOneDecoder(state, smallReply()); }
void BM_ObjectFromJSONStringSmallReply(benchmark::State& state) { decodeWithEntryPoint(state, smallReply()); }

void BM_StdJsonParser(benchmark::State& state) {
    const Value text(document());
    StdJsonParser parser;
    for (auto _ : state) {
        Value value = parser.objectWithString(text);
        if (value.isNil()) state.SkipWithError("parsing failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

// The parser keeps its buffers from round to round, as the decoder keeps its cache.
void BM_SimdjsonDom(benchmark::State& state) {
    const simdjson::padded_string text(document());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element value;
        if (parser.parse(text).get(value) != simdjson::SUCCESS) state.SkipWithError("parsing failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

void BM_NlohmannJson(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_JSONDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONDecoderPlainContainers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONDecoderSmallReplies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectFromJSONStringSmallReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdJsonParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannJson)->Unit(benchmark::kMillisecond);

// A round of the large document takes tens to hundreds of milliseconds: a
// few seconds per benchmark give enough rounds for figures that hold still.
// Given first, so a --benchmark_min_time on the command line still decides.
int main(int argc, char** argv) {
    char defaultMinTime[] = "--benchmark_min_time=5";
    std::vector<char*> arguments{argv[0], defaultMinTime};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
