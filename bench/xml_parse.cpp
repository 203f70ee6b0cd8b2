// A catalog reply of 10,000 entries read three ways: libxml2 alone, the
// document model with conversion to dictionaries, and the fast reader.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>

#include "CloudClient/int/business/Catalog.h"
#include "formats/xml/QuickXML.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"

using namespace velora::cloud;
using namespace velora::formats::xml;
using namespace velora::platform;

namespace {

constexpr int kEntries = 10000;
constexpr int kHeapThreshold = 32 << 20;

// glibc hands freed memory back and moves its mmap threshold as large blocks
// come and go, so that a run fell into one of two timings (libxml2 alone as
// well). Fixed thresholds keep the heap alike for every benchmark and run.
const bool heapSettled = (mallopt(M_TRIM_THRESHOLD, kHeapThreshold), mallopt(M_MMAP_THRESHOLD, kHeapThreshold), true);

const std::string& catalogReply() {
    static const std::string reply = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><getDiskResult>"
                           "<contentList length=\"10000\">";
        for (int i = 0; i < kEntries; ++i) {
            text += format("<contentInfo><contentID>%d</contentID><contentName>file-%d.jpg</contentName>"
                           "<contentSize>%d</contentSize><updateTime>20240101120000</updateTime>"
                           "<digest>0123456789ABCDEF0123456789ABCDEF</digest></contentInfo>",
                           i, i, 1000 + i);
        }
        return text + "</contentList></getDiskResult></result>";
    }();
    return reply;
}

void BM_LibXml2Parse(benchmark::State& state) {
    const std::string& reply = catalogReply();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr,
                                      XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

// The reply as the catalog service hands it to the application: the result
// code of the root, then one dictionary per entry of the content list.
void BM_TreeXMLToDictionaries(benchmark::State& state) {
    const OptionalText reply = catalogReply();
    Catalog catalog;
    for (auto _ : state) {
        auto output = Dict::make();
        benchmark::DoNotOptimize(catalog.parseLsXml(reply, output));
        benchmark::DoNotOptimize(output);
    }
}

void BM_QuickXMLParse(benchmark::State& state) {
    const std::string& reply = catalogReply();
    for (auto _ : state) {
        auto xml = QuickXML::quickXMLWithXMLString(reply);
        benchmark::DoNotOptimize(xml->rootXMLElement());
    }
}

}  // namespace

BENCHMARK(BM_LibXml2Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeXMLToDictionaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickXMLParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
