// The upload queue's archive dictionary, read back from any bytes, and the
// registration and progress replies of any archived dictionary.
#include <cstdint>

#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/session/transfers/UploadReplyReader.h"
#include "Classes/session/transfers/UploaderArchive.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = KeyedUnarchiver::unarchiveObjectWithData(Bytes(data, data + size), "TaskInfo").dict();
    if (!root) return 0;
    if (auto contents = UploaderArchive::decode(*root)) {
        for (const auto& task : contents->tasks) UploadReplyReader::heldBytes(task->taskID(), task->fileSize());
    }
    UploadReplyReader::parseContentTaskInfo(root);
    UploadReplyReader::parseFileTaskInfo(root);
    return 0;
}
