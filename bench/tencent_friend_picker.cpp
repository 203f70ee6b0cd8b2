// The Tencent friend picker over cached lists of 5,000 mutual friends and 20
// frequent contacts, headless through the test driver: opening it (the lists
// sectioned, the table's first screenful laid out) and each typed search
// letter (filtered and the table laid out again). Peer: ContactSections
// filing the same 5,000 nicknames into its letter sections.
//
// Bound (Release): opening within 100 ms; each typed letter within one 60 Hz
// frame (16 ms); never more avatar downloads than visible rows. "cells"
// reports the rows the first screenful made, "avatar_downloads" the avatars
// a loopback server was asked for by one opening left a second to ask.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"
#include "Classes/contacts/book/ContactSections.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/system/TempDirectory.h"
#include "testserver/TestServer.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::app::TMBFriendViewController;

namespace {

constexpr int kMutual = 5000;
constexpr int kFrequent = 20;

std::string nickOf(int i) {
    static const char* const kSurnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴", "z", "9"};
    static const char* const kNames[] = {"三", "四", "伟", "芳", "娜", "敏", "静", "丽", "强", "磊"};
    return std::string(kSurnames[i % 12]) + kNames[(i / 12) % 10] + kNames[(i / 120) % 10] + std::to_string(i);
}

// Avatars on a loopback server that counts what it is asked for.
ArrayRef friendsList(const std::string& server, int count, int first) {
    auto list = Array::make();
    for (int i = first; i < first + count; ++i) {
        const std::string head = server + "/head/" + std::to_string(i);
        list->push(Value(Dict::make({{"name", "friend" + std::to_string(i)}, {"nick", nickOf(i)},
                                     {"head", head}, {"headurl", head}})));
    }
    return list;
}

class PickerBench {
public:
    PickerBench() {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        Paths::setDataDirectory(folder.path().string());
        server.routeRegex("GET", "/head/.*", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        server.start();
        mutual = friendsList(server.baseUrl(), kMutual, 0);
        intimate = friendsList(server.baseUrl(), kFrequent, kMutual - kFrequent / 2);
    }
    ~PickerBench() { Paths::setDataDirectory(""); }

    std::shared_ptr<TMBFriendViewController> open() {
        auto picker = std::make_shared<TMBFriendViewController>();
        picker->setUserName("bench");
        picker->setFriend(mutual, intimate);
        driver.show(picker->view());
        picker->tableView()->layoutIfNeeded();
        return picker;
    }

    // A second of the main loop's turns.
    void letTimePass() {
        for (int turn = 0; turn < 100; ++turn) {
            driver.settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The avatar requests the server has answered.
    std::size_t avatarDownloads() {
        std::size_t count = 0;
        for (const auto& request : server.recorder().requests()) count += request.path.starts_with("/head/");
        return count;
    }

    velora::testsupport::TempDirectory folder;
    velora::testserver::TestServer server;
    testing::UIDriver driver;
    ArrayRef mutual;
    ArrayRef intimate;
};

void BM_OpenFriendPicker(benchmark::State& state) {
    PickerBench bench;
    std::size_t cells = 0;
    for (auto _ : state) {
        auto picker = bench.open();
        cells = picker->tableView()->visibleCells().size();
        state.PauseTiming();
        picker->view()->removeFromSuperview();
        picker.reset();
        bench.driver.settle();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(cells);
    // One more opening, left to ask for what it wants once the requests of
    // the timed ones have come in.
    bench.letTimePass();
    const std::size_t before = bench.avatarDownloads();
    auto picker = bench.open();
    bench.letTimePass();
    state.counters["avatar_downloads"] = static_cast<double>(bench.avatarDownloads() - before);
}
BENCHMARK(BM_OpenFriendPicker)->Unit(benchmark::kMillisecond);

void BM_TypeSearchLetter(benchmark::State& state) {
    PickerBench bench;
    auto picker = bench.open();
    UISearchBar& bar = *picker->searchBar();
    std::size_t found = 0;
    for (auto _ : state) {
        picker->searchBarTextDidChange(bar, "z");
        picker->tableView()->layoutIfNeeded();
        picker->searchBarTextDidChange(bar, "zs");
        picker->tableView()->layoutIfNeeded();
        found = picker->arrSearchFriend().size();
        state.PauseTiming();
        picker->searchBarTextDidChange(bar, "");
        picker->tableView()->layoutIfNeeded();
        state.ResumeTiming();
    }
    state.counters["letters"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_TypeSearchLetter)->Unit(benchmark::kMillisecond);

void BM_ContactSectionsPeer(benchmark::State& state) {
    std::vector<std::string> nicks;
    for (int i = 0; i < kMutual; ++i) nicks.push_back(nickOf(i));
    for (auto _ : state) {
        std::vector<std::vector<const std::string*>> sections(velora::app::ContactSections::kCount);
        for (const std::string& nick : nicks) sections[velora::app::ContactSections::sectionOf(nick)].push_back(&nick);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_ContactSectionsPeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
