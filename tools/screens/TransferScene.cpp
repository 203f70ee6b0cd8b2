#include "tools/screens/TransferScene.h"

#include <fstream>
#include <stdexcept>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/BackupSettings.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/TransferType.h"
#include "Classes/session/transfers/Uploader.h"

namespace velora::screens {

namespace {

// The loopback sends pieces of 16 KiB; the holds fall on their ends.
constexpr std::int64_t kPiece = 16'384;
constexpr std::int64_t kRunningSize = 150 * kPiece;
constexpr std::int64_t kFirstHold = 57 * kPiece;
constexpr std::int64_t kFortyPercent = 60 * kPiece;

Downloader& downloader() { return Downloader::sharedDownloaderWithTarget(nullptr); }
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
    for (const auto& task : downloader().downloadTaskInfos()) text += "\n  download " + task->saveFileName() + flags(*task);
    for (const auto& task : uploader().uploadTasks()) {
        text += "\n  upload " + task->contentName() + flags(*task) + (task->isOfflineTask() ? " offline" : "");
    }
    return text;
}

void expect(bool reached, const char* what) {
    if (!reached) throw std::runtime_error(std::string("the scene did not reach: ") + what + describeQueues());
}

std::string suffixOf(const std::string& name) { return name.substr(name.rfind('.') + 1); }

}  // namespace

TransferScene::TransferScene(ScreensLoopback& loopback) : loopback_(loopback) {
    downloader().reloadDownloadData();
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
    expect(downloader().addDownloadInfo(std::make_shared<DownloaderInfo>(Paths::documentsDirectory() + "/" + name,
                                                                         user(), id, size, icon, type)),
           "a download request");
    downloader().download();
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
    holdADownloadAt38Percent();
    pauseADownload();
    addOfflineUpload();
    turnBackupOn();
}

void TransferScene::failADownload() {
    loopback_.cloud().transferFaults().dropDownloadsAfter(300'000);
    addDownload("会议纪要.doc", 900'000, TransferTypeDocument);
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = downloader().downloadTaskInfos();
               return tasks.size() == 1 && tasks[0]->isFailed();
           }),
           "a download failed by a dropped connection");
    loopback_.cloud().transferFaults().dropDownloadsAfter(std::nullopt);
}

void TransferScene::holdADownloadAt38Percent() {
    loopback_.cloud().holdDownloadsAfter(kFirstHold);
    addDownload("旅行视频.mp4", kRunningSize, TransferTypeVideo);
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = downloader().downloadTaskInfos();
               return tasks.size() == 2 && tasks[1]->isRunning() && tasks[1]->progressed() >= 0.38f;
           }),
           "a download held at 38 %");
}

void TransferScene::moveHeldDownloadTo40Percent() {
    loopback_.cloud().holdDownloadsAfter(kFortyPercent);
    expect(ScreensLoopback::pumpUntil([] {
               const auto& tasks = downloader().downloadTaskInfos();
               return tasks.size() >= 2 && tasks[1]->progressed() >= 0.4f;
           }),
           "a download held at 40 %");
}

// Left as pausing every task leaves a task that was waiting.
void TransferScene::pauseADownload() {
    addDownload("年度报告.pdf", 1'300'000, TransferTypeDocument);
    expect(ScreensLoopback::pumpUntil([] { return downloader().downloadTaskInfos().size() == 3; }), "a third download");
    const auto& task = downloader().downloadTaskInfos()[2];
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

void TransferScene::networkBack() { loopback_.setNetworkUp(true); }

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

void TransferScene::buildFinished() {
    release();
    const std::size_t before = downloader().finishedTaskCount();
    addDownload("风景.png", 60'000, TransferTypePhoto);
    addDownload("歌曲.mp3", 90'000, TransferTypeMusic);
    expect(ScreensLoopback::pumpUntil([before] { return downloader().finishedTaskCount() >= before + 2; }),
           "finished downloads");
    addUpload("meeting-notes.txt", 30'000, TransferTypeDocument, false);
    expect(ScreensLoopback::pumpUntil([] { return uploader().finishedTaskCount() >= 1; }), "a finished upload");
}

void TransferScene::release() {
    loopback_.cloud().releaseDownloads();
    loopback_.cloud().transferFaults().clear();
    loopback_.cloud().transferFaults().release();
}

}  // namespace velora::screens
