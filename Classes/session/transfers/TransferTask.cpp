/*
 * Builds the shared part of a transfer task, either fresh or from an archive, and writes its state
 * flags back. A running task, archived as started and not paused, comes back started and paused,
 * which isInterrupted() reports, so the restore can find it.
 */
#include "Classes/session/transfers/TransferTask.h"

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kStartedKey = "STARTED";
constexpr const char* kPausedKey = "PAUSED";
constexpr const char* kFailedKey = "FAILED";
constexpr const char* kProgressedKey = "PROGRESSED";

}  // namespace

TransferTask::TransferTask(UIImageRef thumbImage, std::int32_t type)
    : thumbImage_(std::move(thumbImage)), type_(type), localTaskID_(TransferRecordFields::newLocalTaskID()) {}

// The paused flag is written but deliberately not read here, so the member's default of true
// stands.
TransferTask::TransferTask(KeyedUnarchiver& coder)
    : thumbImage_(TransferRecordFields::thumbnail(coder)),
      started_(coder.decodeBoolForKey(kStartedKey)),
      failed_(coder.decodeBoolForKey(kFailedKey)),
      progressed_(coder.decodeFloatForKey(kProgressedKey)),
      type_(coder.decodeInt32ForKey(kTypeKey)),
      taskContentID_(TransferRecordFields::text(coder, kTaskContentIDKey)),
      localTaskID_(TransferRecordFields::text(coder, kLocalTaskIDKey)) {}

// Writes no type, ids or thumbnail, though the constructor above reads them; a subclass has to
// encode those itself.
void TransferTask::encodeState(KeyedArchiver& coder) const {
    coder.encodeBool(started_, kStartedKey);
    coder.encodeBool(paused_, kPausedKey);
    coder.encodeBool(failed_, kFailedKey);
    coder.encodeFloat(progressed_, kProgressedKey);
}

}  // namespace velora::app
