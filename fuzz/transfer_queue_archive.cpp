// A transfer queue's archive file ("<user>.downloader", "<user>.uploader") on
// any bytes, read back as the queues read it (TransferQueueArchive: leftovers
// of killed writes go, a file that cannot be read is set aside). The first
// byte picks what follows:
//   0: every list of its dictionary read as the records the download and
//      upload queues keep;
//   1, 2: the upload or the download queue reloaded from it after a sign-in,
//      and its interrupted transfers restored (TransferStateRestore). What
//      they send never leaves the machine (LoopbackOnly).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/TransferStateRestore.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/UploadTask.h"
#include "Classes/session/transfers/Uploader.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

using namespace velora::app;

namespace {

constexpr const char* kAccount = "13800000000";

std::string archivePath(const char* suffix) {
    return *TransferQueueArchive(suffix, [] { return DictRef(); }).path();
}

void readRecords() {
    const DictRef root = TransferQueueArchive(Downloader::kArchiveSuffix, [] { return DictRef(); }).read();
    if (!root) return;
    for (const auto& [key, value] : *root) {
        TransferRecordFields::recordsIn<DownloaderInfo>(value);
        TransferRecordFields::recordsIn<DownloadTask>(value);
        TransferRecordFields::recordsIn<DownloadFinishedTask>(value);
        TransferRecordFields::recordsIn<UploadInfo>(value);
        TransferRecordFields::recordsIn<UploadTask>(value);
        TransferRecordFields::recordsIn<UploadFinishedTask>(value);
    }
}

void restoreQueues() {
    auto uploader = std::make_shared<Uploader>();
    auto downloader = std::make_shared<Downloader>(nullptr);
    uploader->reloadUploadData();
    downloader->reloadDownloadData();
    TransferStateRestore(*uploader, *downloader).restore(kAccount);
    // What the queues posted to the main loop (archive writes, replies) runs
    // now, not piled up across inputs.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("queue-archive");
    AppContextManagement::shareAppContextManagement().setUserID(std::string(kAccount));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes archive(data + 1, data + size);
    const std::string uploads = archivePath(Uploader::kArchiveSuffix);
    const std::string downloads = archivePath(Downloader::kArchiveSuffix);
    FileManager& files = FileManager::defaultManager();
    files.removeItem(uploads);
    files.removeItem(downloads);
    switch (data[0] % 3) {
    case 0:
        files.writeAtomically(downloads, archive);
        readRecords();
        break;
    case 1:
        files.writeAtomically(uploads, archive);
        restoreQueues();
        break;
    case 2:
        files.writeAtomically(downloads, archive);
        restoreQueues();
        break;
    }
    return 0;
}
