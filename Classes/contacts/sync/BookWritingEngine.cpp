/*
 * Drives a run that reads the device book, sends it and writes the server's answer back. start()
 * posts step 0; its accepted reply starts the reading thread, where loadContacts() fills sendStr_,
 * the step-1 payload. The step-1 reply is parked in writebackstr_ and consumed by the writing
 * thread. The address book reports back through the delegate methods: progress while it works,
 * then allDataControlFinished(), which is the path to success, while WriteContactsByThread()
 * itself reports only failures.
 */
#include "Classes/contacts/sync/BookWritingEngine.h"

#include <exception>
#include <utility>

#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr float kVerifyingProgress = 0.01f;
constexpr float kReadingProgress = 0.02f;
constexpr float kReadingStarted = 0.021f;
constexpr float kReadingSpan = 0.24f;
constexpr float kSendingProgress = 0.27f;
constexpr float kWritingProgress = 0.34f;
constexpr float kWritingSpan = 0.56f;

}  // namespace

BookWritingEngine::BookWritingEngine(std::int32_t action, std::string tryAgainText)
    : SyncNetworkEngine(action, std::move(tryAgainText)) {}

BookWritingEngine::~BookWritingEngine() {
    if (!writecontactThread_.joinable()) return;
    // The writing thread holds a reference to the engine, so the last one may be dropped there. A
    // thread cannot join itself, and destroying a joinable std::thread terminates the process,
    // hence the detach.
    if (writecontactThread_.get_id() == std::this_thread::get_id()) {
        writecontactThread_.detach();
    } else {
        writecontactThread_.join();
    }
}

void BookWritingEngine::start() {
    SyncNetworkEngine::start();
    setProgress(kVerifyingProgress);
    setProgressText(kVerifying);
    GlobalDataManager::setGlobal_threadCount(GlobalDataManager::Global_threadCount() + 1);
    // AddrBookDelegate is a separate base, so the shared pointer needs a dynamic cast across; the
    // engine must already be owned by a shared_ptr here.
    m_addressbook_.setDelegate(std::dynamic_pointer_cast<AddrBookDelegate>(shared_from_this()));
    requestWithTxHTTP(kInit);
}

void BookWritingEngine::handleStepZero(const std::string& reply) {
    if (endsAtStepZero()) return;
    setProgress(kReadingProgress);
    setProgressText(readingText());
    saveInitValues(reply);
    detachReadingThread();
}

void BookWritingEngine::loadContacts() {
    setProgress(kReadingStarted);
    sendStr_.clear();
    const bool read = readDeviceBook(sendStr_);
    m_addressbook_.allocNewAddressRef();
    if (read) sendAfterReading();
}

void BookWritingEngine::willSend(std::int32_t step) {
    if (step == kSendData) setProgress(kSendingProgress);
}

void BookWritingEngine::handleStepOne(std::string reply) {
    const std::int32_t result = parseSynResult(reply);
    if (result != kSucceeded) {
        fail(result, synResult());
        return;
    }
    try {
        setProgressText(kWriting);
        setProgress(kWritingProgress);
        writebackstr_ = std::move(reply);
        startWriting();
    } catch (const std::exception&) {
        // Starting a std::thread can throw std::system_error; it ends the run as a local failure
        // instead of escaping into the caller.
        fail(kLocalFailure, kNetworkAbnormal);
    }
}

void BookWritingEngine::startWriting() {
    // Assigning to a std::thread that is still joinable terminates the process, so the previous
    // one is joined first.
    if (writecontactThread_.joinable()) writecontactThread_.join();
    // Set before the thread exists, so that the false stored at its end cannot be overwritten by
    // this true.
    writing_ = true;
    auto self = std::static_pointer_cast<BookWritingEngine>(shared_from_this());
    writecontactThread_ = std::thread([self] { self->WriteContactsByThread(); });
}

void BookWritingEngine::WriteContactsByThread() {
    const bool written = m_addressbook_.writeAddressBook(std::move(writebackstr_)).has_value();
    m_addressbook_.allocNewAddressRef();
    // Cancellation is tested first, so a cancelled write that also yields no result is reported as
    // cancelled, not as a network fault.
    if (isSyncCancel()) {
        fail(kLocalFailure, kCancelled);
    } else if (!written) {
        fail(kLocalFailure, kNetworkAbnormal);
    }
    writing_ = false;
}

void BookWritingEngine::readLocalProgress(float share) { setProgress(kReadingProgress + kReadingSpan * share); }

void BookWritingEngine::ItemForAddrBookAtIndexPath(long done, long total) {
    // The total guards the division; 50 of 200 records give 0.34 + 0.56 * 0.25 = 0.48.
    if (total > 0) setProgress(kWritingProgress + kWritingSpan * static_cast<float>(done) / static_cast<float>(total));
}

void BookWritingEngine::allDataControlFinished() {
    beforeSucceeding();
    succeed(synResult());
}

}  // namespace velora::app
