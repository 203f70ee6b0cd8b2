// Reads one contact's vCard of 10,000, 50,000 and 200,000 phone lines, as the
// write-back of a sync reply does: alone (VCardPersonReader) and into the
// device address book with its save (AddrBook). The time per line (the
// counter lines_per_second) stays level from the smallest card to the
// largest when reading is linear in its input.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/VCardPersonReader.h"
#include "platform/foundation/Paths.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

constexpr float kSystemVersion = 6.1f;

std::string cardOfPhoneLines(std::int64_t lines) {
    std::string card = "A:0:1\nBEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;王;;五六;;;\n";
    for (std::int64_t i = 0; i < lines; ++i) card += "TEL;CELL:" + std::to_string(13800000000 + i) + "\n";
    return card + "END:VCARD\n";
}

void countLines(benchmark::State& state) {
    state.counters["lines_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_VCardPersonReader(benchmark::State& state) {
    const std::string card = cardOfPhoneLines(state.range(0));
    const VCardPersonReader reader(kSystemVersion);
    for (auto _ : state) {
        auto read = reader.read(card);
        if (!read) state.SkipWithError("the card was not read");
        benchmark::DoNotOptimize(read);
    }
    countLines(state);
}

// A new person each round, added to the book of a fresh data folder and saved.
void BM_AddOneContactAndSave(benchmark::State& state) {
    const std::string card = cardOfPhoneLines(state.range(0));
    TempDirectory folder;
    Paths::setDataDirectory(folder.path().string());
    AddrBook& book = AddrBook::sharedAddrBook();
    book.allocNewAddressRef();
    for (auto _ : state) {
        auto person = book.AddOneContact(card);
        if (!book.save1()) state.SkipWithError("the book was not saved");
        benchmark::DoNotOptimize(person);
    }
    countLines(state);
    Paths::setDataDirectory("");
    book.allocNewAddressRef();
}

}  // namespace

BENCHMARK(BM_VCardPersonReader)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOneContactAndSave)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
