/*
 * Runs one document-to-PDF conversion on its own thread and reports the result on the run loop
 * that started it. convert() looks in the cache first, then writes the repackaged document to a
 * fresh folder, lets runConverter() run the child process, and caches the PDF. mutex_ guards
 * cancelled_ and running_, through which cancel() reaches the worker from another thread. The
 * worker holds only a raw pointer and a weak reference, so the destructor never runs on the thread
 * it joins.
 */
#include "platform/ui/web/OfficeConversion.h"

#include <stdlib.h>

#include <chrono>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Namespace.h"
#include "platform/ui/web/OfficeInstance.h"
#include "platform/ui/web/OfficePackage.h"

namespace velora::platform::ui {

std::shared_ptr<OfficeConversion> OfficeConversion::start(Bytes document, OfficeFormat format, Duration limit,
                                                          Done done) {
    std::shared_ptr<OfficeConversion> conversion(new OfficeConversion(std::move(done), RunLoop::current()));
    conversion->self_ = conversion;
    // The thread holds no reference: the conversion joins it when it goes.
    OfficeConversion* raw = conversion.get();
    conversion->thread_ = std::thread([raw, document = std::move(document), format = std::move(format), limit] {
        raw->report(raw->convert(document, format, limit));
    });
    return conversion;
}

OfficeConversion::~OfficeConversion() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

void OfficeConversion::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (running_) running_->kill();
}

std::string OfficeConversion::cacheDirectory() { return Paths::cachesDirectory() + "/ConvertedDocuments"; }

OfficeConversion::Outcome OfficeConversion::convert(const Bytes& document, const OfficeFormat& format,
                                                    Duration limit) {
    const FileManager& files = FileManager::defaultManager();
    // Named by the hash of the document as received, before its links are taken out, so a repeat
    // is found without repackaging it or starting the suite.
    const std::string cached =
        cacheDirectory() + "/" + crypto::Hex::encode(crypto::Digest::sha256(document), crypto::Hex::Case::Lower) + ".pdf";
    if (auto pdf = files.contentsAtPath(cached); pdf && !pdf->empty()) return {std::move(pdf)};
    const std::optional<Bytes> packaged = OfficePackage::withoutExternalLinks(document);
    if (!packaged) return {};

    files.createDirectory(OfficeInstance::temporaryDirectory(), true);
    std::string folder = OfficeInstance::temporaryDirectory() + "/convert-XXXXXX";
    // mkdtemp replaces the X's in place, so from here folder holds the real, unique path.
    if (!mkdtemp(folder.data())) return {};
    const std::string input = folder + "/document." + format.extension;
    Outcome outcome;
    if (files.writeAtomically(input, *packaged)) outcome = runConverter(folder, input, format, limit);
    // The PDF is already in memory by now, so the folder goes whether or not the conversion
    // worked.
    files.removeItem(folder);
    if (!outcome.pdf || outcome.pdf->empty()) return {std::nullopt, outcome.timedOut};
    files.createDirectory(cacheDirectory(), true);
    files.writeAtomically(cached, *outcome.pdf);
    return outcome;
}

OfficeConversion::Outcome OfficeConversion::runConverter(const std::string& folder, const std::string& input,
                                                         const OfficeFormat& format, Duration limit) {
    OfficeInstance& office = OfficeInstance::shared();
    const OfficeInstance::Cancelled cancelled = [this] { return isCancelled(); };
    const auto turn = office.takeTurn(cancelled);
    if (!turn.owns_lock()) return {};
    // Counted from the turn, so that documents opened together do not use up each other's time.
    const TimePoint deadline = std::chrono::steady_clock::now() + limit;
    if (!office.waitForKept(deadline, cancelled)) {
        // A false answer means cancelled or out of time, and only the latter is reported as a
        // timeout.
        if (isCancelled()) return {};
        office.endTurn({ChildProcess::Outcome::TimedOut});
        return {std::nullopt, true};
    }
    const std::vector<std::string> arguments = {
        "--headless", "--norestore", "--nolockcheck", "--nodefault", "--infilter=" + format.importFilter,
        "--convert-to", "pdf", "--outdir", folder + "/out", input,
    };
    std::unique_ptr<ChildProcess> converter;
    {
        // Checking cancelled_, starting the process and setting running_ share one lock: cancel()
        // either comes first and nothing starts, or comes later and finds a process to kill.
        std::lock_guard lock(mutex_);
        if (cancelled_) return {};
        converter = OfficeInstance::startSuite(arguments);
        if (!converter) return {};
        running_ = converter.get();
    }
    // Waits without the lock, or cancel() could not get in to kill the process. With a limit of 60
    // seconds and 10 spent waiting for the kept instance, 50 are left.
    const ChildProcess::Result result = converter->wait(deadline - std::chrono::steady_clock::now());
    {
        std::lock_guard lock(mutex_);
        // Cleared before converter is destroyed, so cancel() cannot follow a dangling pointer.
        running_ = nullptr;
    }
    const bool timedOut = result.outcome == ChildProcess::Outcome::TimedOut;
    office.endTurn(result);
    if (result.outcome != ChildProcess::Outcome::Exited || result.exitStatus != 0) return {std::nullopt, timedOut};
    return {FileManager::defaultManager().contentsAtPath(folder + "/out/document.pdf")};
}

bool OfficeConversion::isCancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void OfficeConversion::report(Outcome outcome) {
    runLoop_.post([weak = self_, outcome = std::move(outcome)]() mutable {
        auto conversion = weak.lock();
        if (!conversion) return;
        {
            // This lock is released before done_ runs, so the callback may itself call cancel()
            // without deadlock.
            std::lock_guard lock(conversion->mutex_);
            if (conversion->cancelled_) return;
        }
        conversion->done_(std::move(outcome));
    });
}

}  // namespace velora::platform::ui
