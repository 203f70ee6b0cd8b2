/*
 * Copies a file in pieces: each call on the main thread queues one read and write on a global
 * queue, and the outcome is posted to the main run loop. The caller asks for the next piece after
 * that, since pieces share one buffer and the file offsets. The worker co-owns the descriptors and
 * buffer, so they outlive this object while a piece is under way.
 */
#include "platform/ui/picker/PickedMovieCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

PickedMovieCopy::PickedMovieCopy(const std::string& source, std::string target) : target_(std::move(target)) {
    files_->source = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    // Exclusive, so that a copy never writes into a file it did not make.
    if (files_->source >= 0) files_->copy = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The copy stays at -1 when the source did not open, so one test covers both failures.
    failed_ = files_->copy < 0;
}

// A piece still on its way writes into a file no longer named.
PickedMovieCopy::~PickedMovieCopy() {
    *alive_ = false;
    if (files_->copy >= 0) ::unlink(target_.c_str());
}

PickedMovieCopy::Files::~Files() {
    if (source >= 0) ::close(source);
    if (copy >= 0) ::close(copy);
}

void PickedMovieCopy::copyPiece(PieceCopied copied) {
    // The raw `this` is touched only after the alive check, on the thread where the destructor
    // clears the flag.
    const auto report = [this, alive = alive_, copied = std::move(copied)](Progress progress) {
        RunLoop::main().post([this, alive, copied, progress] {
            if (!*alive) return;
            if (progress == Progress::Failed) failed_ = true;
            copied(progress);
        });
    };
    // Even this failure goes through the run loop, so the callback does not run inside the
    // caller's own call.
    if (failed_) return report(Progress::Failed);
    DispatchQueue::global()->async([files = files_, report] { report(files->copyPiece()); });
}

PickedMovieCopy::Progress PickedMovieCopy::Files::copyPiece() {
    piece.resize(kPieceSize);
    ssize_t read = 0;
    do {
        read = ::read(source, piece.data(), piece.size());
    } while (read < 0 && errno == EINTR);
    // Only an empty read ends the copy: 2.5 MiB read in full pieces gives Copying three times,
    // then Copied on the fourth call.
    if (read == 0) return Progress::Copied;
    if (read < 0 || !writeWhole(piece.data(), static_cast<std::size_t>(read))) return Progress::Failed;
    return Progress::Copying;
}

bool PickedMovieCopy::Files::writeWhole(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // A write may take fewer bytes than asked; the loop goes on with the rest.
        const ssize_t written = ::write(copy, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace velora::platform::ui
