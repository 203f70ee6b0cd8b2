// A catalog reply of 10,000 entries read three ways: libxml2 alone, the
// document model with conversion to dictionaries, and the fast reader.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include "formats/QuickXML.h"
#include "formats/TreeXMLDocument.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"

namespace {

constexpr int kEntries = 10000;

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

void BM_TreeXMLToDictionaries(benchmark::State& state) {
    const std::string& reply = catalogReply();
    for (auto _ : state) {
        auto doc = TreeXMLDocument::initWithXMLString(reply, 0, nullptr);
        auto list = doc->rootElement()->elementsForName("getDiskResult").front()->elementsForName("contentList");
        auto entries = std::make_shared<Array>();
        for (const auto& entry : list.front()->elementsForName("contentInfo")) {
            auto dict = std::make_shared<Dict>();
            for (const auto& field : entry->children()) dict->set(*field->name(), *field->stringValue());
            entries->push(dict);
        }
        benchmark::DoNotOptimize(entries);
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
