// A transfer queue's archive ("TaskInfo") on any bytes: every list read as
// the records the download and upload queues keep.
#include <cstdint>

#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/DownloadFinishedTask.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/DownloaderInfo.h"
#include "Classes/session/transfers/TransferQueueArchive.h"
#include "Classes/session/transfers/UploadFinishedTask.h"
#include "Classes/session/transfers/UploadInfo.h"
#include "Classes/session/transfers/UploadTask.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DictRef root =
        KeyedUnarchiver::unarchiveObjectWithData(Bytes(data, data + size), TransferQueueArchive::kRootKey).dict();
    if (!root) return 0;
    for (const auto& [key, value] : *root) {
        TransferRecordFields::recordsIn<DownloaderInfo>(value);
        TransferRecordFields::recordsIn<DownloadTask>(value);
        TransferRecordFields::recordsIn<DownloadFinishedTask>(value);
        TransferRecordFields::recordsIn<UploadInfo>(value);
        TransferRecordFields::recordsIn<UploadTask>(value);
        TransferRecordFields::recordsIn<UploadFinishedTask>(value);
    }
    return 0;
}
