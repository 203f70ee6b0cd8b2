// The transfer manager with 2,000 in-progress tasks (1,000 downloads and
// 1,000 uploads) and 2,000 finished records (1,000 of each queue) in the
// shared queues, read back from their archives: rebuilding the in-progress
// tab and reloading the table, rebuilding the finished tab (the exchange
// sort of the records by their completion times) and reloading the table,
// and one progress notification of a shown download.
//
// Bound: each within one 60 Hz frame (16 ms) in the Release build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/UpDownloaderViewController.h"
#include "Classes/session/transfers/Uploader.h"
#include "Classes/session/transfers/UploaderArchive.h"
#include "support/TempDirectory.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::testing;

namespace {

constexpr int kEach = 1000;
constexpr const char* kUser = "13800000000";

// A time a few minutes apart for each record, in no order.
std::string completionTime(int i) {
    const int minutes = (i * 7919) % 50000;
    char text[32];
    std::snprintf(text, sizeof text, "2013-%02d-%02d %02d:%02d:00", 1 + minutes / 4320 % 12, 1 + minutes / 1440 % 28,
                  minutes / 60 % 24, minutes % 60);
    return text;
}

void writeDownloads() {
    Downloader::Tasks tasks;
    Downloader::FinishedTasks finished;
    for (int i = 0; i < kEach; ++i) {
        const std::string name = "文件" + std::to_string(i) + ".doc";
        auto task = std::make_shared<DownloadTask>("http://127.0.0.1/d?contentID=c" + std::to_string(i) + "&amp;x",
                                                   Paths::documentsDirectory() + "/" + name, 1'000'000, nullptr,
                                                   TransferTypeDocument, kUser, std::nullopt);
        task->setSaveFileName(name);
        task->setContentID("c" + std::to_string(i));
        tasks.push_back(task);
        finished.push_back(std::make_shared<DownloadFinishedTask>(name, "下载完成于" + completionTime(i), completionTime(i),
                                                                  nullptr, name, TransferTypeDocument, std::nullopt));
    }
    TransferQueueArchive archive(Downloader::kArchiveSuffix, [&] {
        return Dict::make({{Downloader::kDownloadInfosKey, Array::make()},
                           {Downloader::kDownloadTaskInfosKey, TransferRecordFields::listOf(tasks)},
                           {Downloader::kFinishedTaskInfosKey, TransferRecordFields::listOf(finished)},
                           {Downloader::kCurrentDownloadKey, 1}});
    });
    archive.write();
}

void writeUploads() {
    UploaderArchive::Contents contents;
    for (int i = 0; i < kEach; ++i) {
        const std::string name = "照片" + std::to_string(i) + ".txt";
        contents.tasks.push_back(std::make_shared<UploadTask>("/tmp/" + name, name, 2'000'000, "t" + std::to_string(i),
                                                              "", 0, nullptr, TransferTypeDocument));
        contents.finished.push_back(std::make_shared<UploadFinishedTask>(name, "上传完成于" + completionTime(kEach + i),
                                                                         completionTime(kEach + i), nullptr, name,
                                                                         TransferTypeDocument));
    }
    TransferQueueArchive archive(Uploader::kArchiveSuffix, [&] { return UploaderArchive::encode(contents); });
    archive.write();
}

class TransferManagerBench {
public:
    TransferManagerBench() {
        Paths::setDataDirectory(folder_.path().string());
        UserDefaults::resetStandardUserDefaults();
        AppContextManagement::shareAppContextManagement().setUserID(kUser);
        writeDownloads();
        writeUploads();
        Downloader::sharedDownloaderWithTarget(nullptr).reloadDownloadData();
        Uploader::sharedUploaderWithTarget().reloadUploadData();
        screen_ = UpDownloaderViewController::create();
        navigation_ = std::make_shared<UINavigationController>(screen_);
        driver_.keyWindow()->setRootViewController(navigation_);
        driver_.settle();
    }
    ~TransferManagerBench() {
        driver_.keyWindow()->setRootViewController(nullptr);
        Paths::setDataDirectory("");
        UserDefaults::resetStandardUserDefaults();
    }
    UpDownloaderViewController& screen() { return *screen_; }
    UIDriver& driver() { return driver_; }

private:
    velora::testsupport::TempDirectory folder_;
    UIDriver driver_;
    std::shared_ptr<UpDownloaderViewController> screen_;
    std::shared_ptr<UINavigationController> navigation_;
};

TransferManagerBench& bench() {
    static TransferManagerBench shared;
    return shared;
}

void BM_RebuildInProgressTab(benchmark::State& state) {
    auto& screen = bench().screen();
    for (auto _ : state) {
        screen.displayInterfaceStateControl();
        screen.tableView()->reloadData();
        screen.tableView()->layoutIfNeeded();
    }
    state.counters["rows"] = static_cast<double>(screen.upDownloadTaskArray().size());
}

void BM_RebuildFinishedTab(benchmark::State& state) {
    auto& screen = bench().screen();
    screen.transmissionCompleteBtnEvents();
    const auto& downloads = Downloader::sharedDownloaderWithTarget(nullptr).finishedTaskInfos();
    const auto& uploads = Uploader::sharedUploaderWithTarget().finishedTaskInfos();
    for (auto _ : state) {
        screen.upDownloadFinishedTaskInfosArrayMerger(downloads, uploads);
        screen.tableView()->reloadData();
        screen.tableView()->layoutIfNeeded();
    }
    state.counters["rows"] = static_cast<double>(screen.upDownloadFinishedTaskInfos().size());
    screen.transmissionBtnEvents();
}

void BM_OneProgressUpdate(benchmark::State& state) {
    auto& screen = bench().screen();
    const auto& downloads = Downloader::sharedDownloaderWithTarget(nullptr).downloadTaskInfos();
    const auto* shown = downloads.at(static_cast<std::size_t>(screen.upDownloadTaskArray().at(0).taskSubscript)).get();
    for (auto _ : state) {
        NotificationCenter::defaultCenter().post(Downloader::kDownloadProgressNotification, shown);
    }
}

}  // namespace

BENCHMARK(BM_RebuildInProgressTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildFinishedTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneProgressUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
