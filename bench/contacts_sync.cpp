// The contact sync of 10,000 generated contacts (CJK name, two phones, an
// e-mail address, an address, one group) between the device address book and
// velora-cloudsim running as its own process, so the figures are the
// client's: an upload, then a download into an empty device book. Counters
// split each direction into reading, exchange and write-back (seconds), and
// give the payload's size and the peak resident memory during each direction
// above the level before it (MiB).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/contacts/sync/DownloadContactEngine.h"
#include "Classes/contacts/sync/UploadContactEngine.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/stores/AddressBook.h"
#include "platform/stores/AddressBookConstants.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/stores/MultiValue.h"
#include "support/system/CloudSimProcess.h"
#include "support/system/ProcessMemory.h"
#include "support/system/TempDirectory.h"
#include "testserver/CloudAccount.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::stores;
using namespace velora::testsupport;

namespace {

constexpr int kContacts = 10000;
constexpr auto kPatience = std::chrono::minutes(10);
using Clock = std::chrono::steady_clock;

// When each progress value first came, and the run's end; told from the
// engine's threads.
class Timeline : public SyncNetworkEngineDelegate {
public:
    std::atomic<bool> ended{false};
    std::atomic<bool> failed{false};

    void synProgress(float progress) override {
        std::lock_guard lock(mutex_);
        marks_.emplace_back(progress, Clock::now());
    }
    void synContactSucess(const std::string&) override { end(false); }
    void synContactFail(std::int32_t, const std::string&) override { end(true); }

    // Seconds from the first progress at or above `from` to the first at or
    // above `to` (the end when `to` is above 1).
    double seconds(float from, float to) const {
        std::lock_guard lock(mutex_);
        return std::chrono::duration<double>(at(to) - at(from)).count();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<float, Clock::time_point>> marks_;
    Clock::time_point end_;

    void end(bool failure) {
        {
            std::lock_guard lock(mutex_);
            end_ = Clock::now();
        }
        failed = failure;
        ended = true;
    }
    Clock::time_point at(float mark) const {
        for (const auto& [progress, when] : marks_)
            if (progress >= mark) return when;
        return end_;
    }
};

MultiValueRef multi(ABPropertyType type, std::vector<std::pair<Value, std::string>> entries) {
    auto values = MultiValue::createMutable(type);
    for (auto& [value, label] : entries) values->addValueAndLabel(std::move(value), label);
    return values;
}

void fillDeviceBook() {
    auto book = AddrBook::sharedAddrBook().addressBook();
    RecordRef group = AddressBookRecord::createGroup();
    group->setValue(AB::kGroupNameProperty, "朋友");
    book->addRecord(group);
    for (int i = 0; i < kContacts; ++i) {
        const std::string n = std::to_string(i);
        RecordRef person = AddressBookRecord::createPerson();
        person->setValue(AB::kPersonLastNameProperty, "张");
        person->setValue(AB::kPersonFirstNameProperty, "小明" + n);
        person->setValue(AB::kPersonPhoneProperty,
                         Value(multi(AB::kMultiStringPropertyType, {{Value("138" + n), AB::kPersonPhoneMobileLabel},
                                                                     {Value("010-" + n), AB::kWorkLabel}})));
        person->setValue(AB::kPersonEmailProperty,
                         Value(multi(AB::kMultiStringPropertyType, {{Value("user" + n + "@example.com"), AB::kHomeLabel}})));
        auto address = Dict::make({{AB::kPersonAddressCityKey, "北京"}, {AB::kPersonAddressStreetKey, "长安街" + n + "号"}});
        person->setValue(AB::kPersonAddressProperty,
                         Value(multi(AB::kMultiDictionaryPropertyType, {{Value(address), AB::kHomeLabel}})));
        book->addRecord(person);
        group->addMember(person);
    }
    book->save();
}

// A fresh data folder with its own empty device book.
void useDeviceFolder(const TempDirectory& folder) {
    Paths::setDataDirectory(folder.path().string());
    AddrBook::sharedAddrBook().allocNewAddressRef();
}

// Runs the engine to its end; the peak resident memory above the level before, in MiB.
double run(const std::shared_ptr<SyncNetworkEngine>& engine, const std::shared_ptr<Timeline>& timeline,
           benchmark::State& state) {
    const long before = ProcessMemory::statusKiB("VmRSS:");
    ProcessMemory::resetPeak();
    engine->setDelegate(timeline);
    engine->startWithMSession(velora::testserver::CloudAccount::kDefaultToken);
    auto writer = std::dynamic_pointer_cast<BookWritingEngine>(engine);
    RunLoop::main().runUntil([&] { return timeline->ended && !(writer && writer->isWriting()); }, kPatience);
    if (!timeline->ended || timeline->failed) state.SkipWithError("the run failed");
    return static_cast<double>(ProcessMemory::statusKiB("VmHWM:") - before) / 1024.0;
}

void ContactsUploadThenDownload(benchmark::State& state) {
    CloudSimProcess service;
    ContactSyncSettings::shared().setBaseAddress(service.baseUrl());
    for (auto _ : state) {
        state.PauseTiming();
        TempDirectory uploading;
        useDeviceFolder(uploading);
        fillDeviceBook();
        state.ResumeTiming();

        auto upload = std::make_shared<UploadContactEngine>();
        auto up = std::make_shared<Timeline>();
        state.counters["up_peak_MiB"] = run(upload, up, state);
        state.counters["payload_MiB"] = static_cast<double>(upload->sendStr().size()) / (1024.0 * 1024.0);
        state.counters["up_reading_s"] = up->seconds(0.05f, 0.8f);
        state.counters["up_exchange_s"] = up->seconds(0.8f, 2.0f);

        TempDirectory downloading;
        useDeviceFolder(downloading);
        auto download = std::make_shared<DownloadContactEngine>();
        auto down = std::make_shared<Timeline>();
        state.counters["down_peak_MiB"] = run(download, down, state);
        state.counters["down_reading_s"] = down->seconds(0.02f, 0.27f);
        state.counters["down_exchange_s"] = down->seconds(0.27f, 0.34f);
        state.counters["down_writeback_s"] = down->seconds(0.34f, 2.0f);
        state.counters["up_s"] = up->seconds(0.0f, 2.0f);
        state.counters["down_s"] = down->seconds(0.0f, 2.0f);
        Paths::setDataDirectory("");
    }
}
BENCHMARK(ContactsUploadThenDownload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
