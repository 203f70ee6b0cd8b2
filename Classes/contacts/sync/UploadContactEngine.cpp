/*
 * Drives an upload through the base engine's step callbacks and moves the progress on between
 * them. start sends the init request, handleStepZero saves values from its reply and detaches the
 * reading thread, loadContacts fills sendStr_, and handleStepOne turns the parsed result into
 * succeed or fail. stepOnePayload hands out a view of sendStr_, so the string has to be complete
 * before sendAfterReading runs.
 */
#include "Classes/contacts/sync/UploadContactEngine.h"

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr float kUploadVerifyingProgress = 0.01f;
constexpr float kVerifyingSent = 0.015f;
constexpr float kUploadReadingProgress = 0.05f;
constexpr float kUploadReadingSpan = 0.75f;
constexpr float kReadProgress = 0.8f;
constexpr float kUploadSendingProgress = 0.85f;
constexpr float kSentProgress = 0.9f;
constexpr float kDoneProgress = 0.95f;

}  // namespace

void UploadContactEngine::start() {
    SyncNetworkEngine::start();
    AddrBook::sharedAddrBook().setDelegate(std::dynamic_pointer_cast<AddrBookDelegate>(shared_from_this()));
    setProgress(kUploadVerifyingProgress);
    setProgressText(kVerifying);
    requestWithTxHTTP(kInit);
    setProgress(kVerifyingSent);
}

void UploadContactEngine::handleStepZero(const std::string& reply) {
    setProgress(kUploadReadingProgress);
    setProgressText(kUploading);
    // Saved before the thread is detached, so the init values are in place when reading starts.
    saveInitValues(reply);
    detachReadingThread();
}

void UploadContactEngine::loadContacts() {
    sendStr_.clear();
    if (!readDeviceBook(sendStr_)) return;
    setProgress(kReadProgress);
    sendAfterReading();
}

void UploadContactEngine::readLocalProgress(float share) {
    // Maps a share of 0 to 1 onto 0.05 to 0.8: 0.4 gives 0.05 + 0.75 * 0.4 = 0.35.
    setProgress(kUploadReadingProgress + kUploadReadingSpan * share);
}

void UploadContactEngine::willSend(std::int32_t step) {
    if (step == kSendData) setProgress(kUploadSendingProgress);
}

void UploadContactEngine::didSend(std::int32_t step) {
    if (step == kSendData) setProgress(kSentProgress);
}

void UploadContactEngine::handleStepOne(std::string reply) {
    const std::int32_t result = parseSynResult(reply);
    if (result != kSucceeded) {
        fail(result, synResult());
        return;
    }
    setProgress(kDoneProgress);
    succeed(synResult());
}

}  // namespace velora::app
