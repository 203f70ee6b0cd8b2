#include "tools/screens/TransferScene.h"

#include <fstream>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"

namespace velora::screens {

namespace {

// The loopback sends pieces of 16 KiB; the holds fall on their ends.
constexpr std::int64_t kLoopbackPiece = 16'384;
constexpr std::int64_t kRunningSize = 150 * kLoopbackPiece;
constexpr std::int64_t kFortyPercent = 60 * kLoopbackPiece;
constexpr double kPieceSeconds = 1;
// How often the transport reports a download's progress, on the clock.
constexpr double kReportSeconds = 0.25;
// Ample real time for a piece to cross the loopback.
constexpr auto kArrival = std::chrono::milliseconds(300);

Downloader& downloadQueue() { return Downloader::sharedDownloaderWithTarget(nullptr); }
Uploader& uploader() { return Uploader::sharedUploaderWithTarget(); }
std::string user() { return AppContextManagement::shareAppContextManagement().userID().value_or(""); }

Bytes contents(std::int64_t size) {
    Bytes bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    return bytes;
}

// The queues' tasks, for a scene that went wrong.
std::string describeQueues() {
    std::string text;
    const auto flags = [](const auto& task) {
        return std::string(task.isStarted() ? " started" : "") + (task.isPaused() ? " paused" : "") +
               (task.isFailed() ? " failed" : "");
    };
    for (const auto& task : downloadQueue().downloadTaskInfos()) text += "\n  download " + task->saveFileName() + flags(*task);
    for (const auto& task : uploader().uploadTasks()) {
        text += "\n  upload " + task->contentName() + flags(*task) + (task->isOfflineTask() ? " offline" : "");
    }
    for (const auto& record : downloadQueue().finishedTaskInfos()) text += "\n  finished download " + record->saveFileName();
    for (const auto& record : uploader().finishedTaskInfos()) text += "\n  finished upload " + record->saveFileName();
    return text;
}

void expect(bool reached, const char* what) {
    if (!reached) throw std::runtime_error(std::string("the scene did not reach: ") + what + describeQueues());
}

std::string suffixOf(const std::string& name) { return name.substr(name.rfind('.') + 1); }

// The finished tab's records, newest first: what the scene leaves finished.
const std::vector<std::string> kFinishingOrder = {"旅行视频.mp4", "家庭相册.zip", "风景.png", "meeting-notes.txt",
                                                  "歌曲.mp3"};
const std::vector<std::string> kFinishedDownloads = {"旅行视频.mp4", "歌曲.mp3", "风景.png"};
const std::vector<std::string> kFinishedUploads = {"meeting-notes.txt", "家庭相册.zip"};

// The names of the records the finished tab shows (no backup's), in order.
template <class Records>
std::vector<std::string> shownNames(const Records& records) {
    std::vector<std::string> names;
    for (const auto& record : records) {
        if constexpr (requires { record->isBackUpTask(); }) {
            if (record->isBackUpTask()) continue;
        }
        names.push_back(record->saveFileName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// No user transfer runs or waits: nothing will finish any more.
bool nothingMoves() {
    const auto waiting = [](const auto& task) { return !task->isStarted() && !task->isOfflineTask(); };
    const auto& uploads = uploader().uploadTasks();
    const bool uploadWaits = std::any_of(uploads.begin(), uploads.end(), [&](const auto& task) {
        return !task->isBackUpTask() && (task->isRunning() || waiting(task));
    });
    const auto& downloads = downloadQueue().downloadTaskInfos();
    const bool downloadWaits = std::any_of(downloads.begin(), downloads.end(),
                                           [](const auto& task) { return task->isRunning() || !task->isStarted(); });
    return !uploadWaits && !downloadWaits;
}

}  // namespace

TransferScene::TransferScene(ScreensLoopback& loopback, SceneClock& clock) : loopback_(loopback), clock_(clock) {
    downloadQueue().reloadDownloadData();
    uploader().reloadUploadData();
}

std::string TransferScene::seed(const std::string& name, std::int64_t size) {
    auto& store = loopback_.cloud().store();
    return store.addContent(store.topCatalogID(), name, contents(size)).value.contentID;
}

std::string TransferScene::writeFile(const std::string& name, std::int64_t size) {
    const auto path = loopback_.folder() / name;
    const Bytes bytes = contents(size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
    return path.string();
}

void TransferScene::addDownload(const std::string& name, std::int64_t size, std::int32_t type) {
    const std::string id = seed(name, size);
    const UIImageRef icon = Common::sharedManager().getLogoBySuffix(suffixOf(name));
    expect(downloadQueue().addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/" + name,
                                                                         user(), id, size, icon, type)),
           "a download request");
    downloadQueue().download();
}

void TransferScene::addUpload(const std::string& name, std::int64_t size, std::int32_t type, bool backup) {
    auto info = std::make_shared<UploadInfo>(user(), std::nullopt, "", Common::sharedManager().getLogoBySuffix(suffixOf(name)), type);
    info->setIsBackUpTask(backup);
    info->addUploadConent(std::make_shared<UploadContentInfo>(writeFile(name, size), name, ""));
    uploader().addUploadInfo(info);
    uploader().upload();
}

void TransferScene::buildInProgress() {
    addUploads();
    failADownload();
    holdADownloadAt40Percent();
    pauseADownload();
    addOfflineUpload();
    turnBackupOn();
}

void TransferScene::failADownload() {
    loopback_.cloud().transferFaults().dropDownloadsAfter(300'000);
    addDownload("会议纪要.doc", 900'000, TransferTypeDocument);
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = downloadQueue().downloadTaskInfos();
               return tasks.size() == 1 && tasks[0]->isFailed();
           }),
           "a download failed by a dropped connection");
    loopback_.cloud().transferFaults().dropDownloadsAfter(std::nullopt);
}

void TransferScene::holdADownloadAt40Percent() {
    loopback_.cloud().holdDownloadsAfter(kFortyPercent);
    addDownload("旅行视频.mp4", kRunningSize, TransferTypeVideo);
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = downloadQueue().downloadTaskInfos();
               return tasks.size() == 2 && tasks[1]->isRunning() && tasks[1]->progressed() >= 0.4f;
           }),
           "a download held at 40 %");
}

// With the clock standing, the transport reports progress only when the
// scene moves the clock (every quarter second of it): the second piece is
// reported one second of the clock after the first, so the speed shown is
// one piece a second on every run.
void TransferScene::moveHeldDownloadOn() {
    clock_.pin();
    releaseHeldPiece(1, kReportSeconds);
    releaseHeldPiece(2, kPieceSeconds);
    clock_.unpin();
}

void TransferScene::releaseHeldPiece(int count, double clockStep) {
    const std::int64_t held = kFortyPercent + count * kLoopbackPiece;
    loopback_.cloud().holdDownloadsAfter(held);
    RunLoop::main().runUntil([] { return false; }, kArrival);
    clock_.step(seconds(clockStep));
    const float reached = static_cast<float>(held) / kRunningSize;
    expect(ScreensLoopback::pumpUntil([reached] {
               const auto& tasks = downloadQueue().downloadTaskInfos();
               return tasks.size() >= 2 && tasks[1]->progressed() >= reached;
           }),
           "a download piece by piece past 40 %");
}

// Left as pausing every task leaves a task that was waiting.
void TransferScene::pauseADownload() {
    addDownload("年度报告.pdf", 1'300'000, TransferTypeDocument);
    expect(ScreensLoopback::pumpUntil([] { return downloadQueue().downloadTaskInfos().size() == 3; }),
           "a third download");
    const auto& task = downloadQueue().downloadTaskInfos()[2];
    task->setStarted(true);
    task->setPaused(true);
}

// Queued while the network is down, it waits as a deferred task; the
// network stays down until networkBack().
void TransferScene::addOfflineUpload() {
    loopback_.setNetworkUp(false);
    const std::size_t before = uploader().uploadTasks().size();
    addUpload("离线草稿.txt", 80'000, TransferTypeDocument, false);
    expect(ScreensLoopback::pumpUntil([before] {
               const auto& tasks = uploader().uploadTasks();
               return tasks.size() == before + 1 && tasks.back()->isOfflineTask();
           }),
           "an offline upload");
}

// The offline upload is deleted first, as a person would: left, it would
// start by itself once the network is back, or not, as the queue's timing
// has it.
void TransferScene::networkBack() {
    const Uploader::Tasks tasks = uploader().uploadTasks();
    for (const auto& task : tasks) {
        if (task->isOfflineTask()) uploader().deleteOfflineTask(task->filePath());
    }
    loopback_.setNetworkUp(true);
}

// A user upload held and paused by the system, so that nothing starts in
// its place; then the backup's photo, which runs and is held; then a user
// upload waiting behind it.
void TransferScene::addUploads() {
    loopback_.cloud().transferFaults().breakNextChunk(TransferFaults::Break::Hold, 200'000, 10);
    addUpload("工作周报.docx", 600'000, TransferTypeDocument, false);
    expect(ScreensLoopback::pumpUntil([] { return uploader().uploadTasks().size() == 1 && uploader().hasRunningTask(); }),
           "a running upload");
    const auto paused = uploader().uploadTasks()[0];
    uploader().autoPauseUploadTask(paused->taskID());
    expect(ScreensLoopback::pumpUntil([paused] { return paused->isPaused() && !uploader().hasRunningTask(); }),
           "a paused upload");
    addUpload("IMG_0004.JPG", 500'000, TransferTypePhoto, true);
    expect(ScreensLoopback::pumpUntil([] { return uploader().uploadTasks().size() == 2 && uploader().hasRunningTask(); }),
           "the backup's photo uploading");
    addUpload("家庭相册.zip", 700'000, TransferTypeDocument, false);
    expect(ScreensLoopback::pumpUntil([] { return uploader().uploadTasks().size() == 3; }), "a waiting upload");
}

void TransferScene::turnBackupOn() {
    UserDefaults::standardUserDefaults().setBool(true, BackupSettings::kAutomaticSynchronizationKey);
    auto& session = AppContextManagement::shareAppContextManagement();
    session.setBackupTotalNum(10);
    session.setBackupingNum(3);
}

void TransferScene::finishSomeTransfers() {
    // One download asked for at a time: the queue pairs its address replies
    // with its requests in turn.
    struct Download {
        std::string name;
        std::int64_t size;
        std::int32_t type;
    };
    for (const Download& download : {Download{"歌曲.mp3", 90'000, TransferTypeMusic},
                                     Download{"风景.png", 60'000, TransferTypePhoto}}) {
        addDownload(download.name, download.size, download.type);
        expect(ScreensLoopback::pumpUntil([&] {
                   const auto& records = downloadQueue().finishedTaskInfos();
                   return std::any_of(records.begin(), records.end(),
                                      [&](const auto& record) { return record->saveFileName() == download.name; });
               }),
               "a finished download");
    }
    takeFinishedPhotos();
    addUpload("meeting-notes.txt", 30'000, TransferTypeDocument, false);
    expect(ScreensLoopback::pumpUntil([] { return uploader().finishedTaskCount() == 1; }), "a finished upload");
}

// What the application does once a downloaded photo is in the photo
// library: the queue keeps the task, counted as running, until then.
void TransferScene::takeFinishedPhotos() {
    const Downloader::Tasks tasks = downloadQueue().downloadTaskInfos();
    for (const auto& task : tasks) {
        if (!task->isFinished()) continue;
        downloadQueue().removeDownloadTask(task);
        NotificationCenter::defaultCenter().post(Downloader::kDownloadTaskStatusChangeNotification);
        NotificationCenter::defaultCenter().post(Downloader::kDownloadCountNotification);
    }
}

void TransferScene::buildFinished() {
    endHeldDownloadFirst();
    loopback_.cloud().transferFaults().release();
    expect(ScreensLoopback::pumpUntil([] {
               return shownNames(downloadQueue().finishedTaskInfos()) == kFinishedDownloads &&
                      shownNames(uploader().finishedTaskInfos()) == kFinishedUploads && nothingMoves();
           }),
           "the finished downloads and uploads");
    stampFinishingTimes();
}

// Released together, the backup's held photo could end before the held
// download, and a backup task's end starts no other task: the user upload
// waiting behind the photo would wait for good. The download's end, seen by
// the open transfer manager with the backup on, pauses the photo for that
// upload, which then starts.
void TransferScene::endHeldDownloadFirst() {
    loopback_.cloud().transferFaults().clear();
    loopback_.cloud().releaseDownloads();
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = uploader().uploadTasks();
               return std::none_of(tasks.begin(), tasks.end(),
                                   [](const auto& task) { return !task->isBackUpTask() && !task->isStarted(); });
           }),
           "the waiting upload started");
}

// The moments the records show, each its own, newest first in the table.
void TransferScene::stampFinishingTimes() {
    const auto timeOf = [](const std::string& name) {
        const auto found = std::find(kFinishingOrder.begin(), kFinishingOrder.end(), name);
        return format("2013-05-06 10:%02d:00", 40 - static_cast<int>(found - kFinishingOrder.begin()));
    };
    for (const auto& record : downloadQueue().finishedTaskInfos()) {
        record->setCompletionTime(timeOf(record->saveFileName()));
        record->setStatus(format(Downloader::kFinishedStatus, record->completionTime()));
    }
    for (const auto& record : uploader().finishedTaskInfos()) {
        record->setCompletionTime(timeOf(record->saveFileName()));
        record->setStatus(format(Uploader::kFinishedStatus, record->completionTime()));
    }
}

void TransferScene::release() {
    loopback_.cloud().releaseDownloads();
    loopback_.cloud().transferFaults().clear();
    loopback_.cloud().transferFaults().release();
}

}  // namespace velora::screens
