/*
 * Holds the shared part of a finished transfer's archive entry and produces the text of its
 * completion time. The decoding constructor reads all six shared values, but encodeLine() writes
 * just the three leading texts. A subclass therefore has to write the thumbnail, path and type
 * itself for an entry to read back whole.
 */
#include "Classes/session/transfers/TransferFinishedTask.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kFinishedFileNameKey = "SAVEFILENAME";
constexpr const char* kStatusKey = "STATUS";
constexpr const char* kTimeKey = "COMPLETIONTIME";

}  // namespace

std::string TransferFinishedTask::completionTimeNow() {
    // Opening an ICU formatter costs more than the rest of a finished entry.
    static thread_local const DateFormatter formatter(kCompletionTimePattern);
    return formatter.stringFromNow();
}

TransferFinishedTask::TransferFinishedTask(std::string saveFileName, std::string status, std::string completionTime,
                                           UIImageRef thumbImage, std::string filePath, std::int32_t type)
    : thumbImage_(std::move(thumbImage)),
      saveFileName_(std::move(saveFileName)),
      status_(std::move(status)),
      completionTime_(std::move(completionTime)),
      saveFilePath_(std::move(filePath)),
      type_(type) {}

// The path and type keys come from the class, where subclasses can reach them for encoding; the
// three keys above are visible in this file alone.
TransferFinishedTask::TransferFinishedTask(KeyedUnarchiver& coder)
    : thumbImage_(TransferRecordFields::thumbnail(coder)),
      saveFileName_(TransferRecordFields::text(coder, kFinishedFileNameKey)),
      status_(TransferRecordFields::text(coder, kStatusKey)),
      completionTime_(TransferRecordFields::text(coder, kTimeKey)),
      saveFilePath_(TransferRecordFields::text(coder, kFilePathKey)),
      type_(coder.decodeInt32ForKey(kTypeKey)) {}

// The keys must stay the ones the decoding constructor uses, or these texts are lost on the next
// read.
void TransferFinishedTask::encodeLine(KeyedArchiver& coder) const {
    TransferRecordFields::encodeText(coder, saveFileName_, kFinishedFileNameKey);
    TransferRecordFields::encodeText(coder, status_, kStatusKey);
    TransferRecordFields::encodeText(coder, completionTime_, kTimeKey);
}

}  // namespace velora::app
