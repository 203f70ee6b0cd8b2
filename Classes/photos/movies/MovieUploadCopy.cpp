/*
 * Copies a file by reacting to stream events on the main run loop. start opens both streams, each
 * input event moves one chunk, and the end event leads to a size check, a disk sync on a serial
 * worker queue and a post back to the main loop, where finish reports. A non-null input_ is the
 * running state: close clears it, and events or posts that arrive later then do nothing.
 */
#include "Classes/photos/movies/MovieUploadCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace velora::app {

using platform::net::FileInputStream;
using platform::net::FileOutputStream;
using platform::net::StreamEvent;

std::shared_ptr<MovieUploadCopy> MovieUploadCopy::start(const std::string& source, std::string target,
                                                        Finished finished) {
    auto copy = std::make_shared<MovieUploadCopy>(std::move(target), std::move(finished));
    // Measured before the first read, so isWhole can notice a source that grew or shrank during
    // the copy. A size that could not be read stays empty, equals no byte count and makes the copy
    // fail.
    copy->sourceSize_ = FileManager::defaultManager().fileSize(source);
    copy->input_ = std::make_shared<FileInputStream>(source);
    copy->output_ = std::make_shared<FileOutputStream>(copy->target_, true);
    for (platform::net::Stream* stream : {static_cast<platform::net::Stream*>(copy->input_.get()),
                                          static_cast<platform::net::Stream*>(copy->output_.get())}) {
        stream->setDelegate(copy);
        stream->scheduleInRunLoop(RunLoop::main());
    }
    copy->input_->open();
    // Here finish runs, and calls the callback, before the caller has the returned pointer; that
    // copy comes back already not running.
    if (!copy->output_->open()) copy->finish(false);
    return copy;
}

MovieUploadCopy::MovieUploadCopy(std::string target, Finished finished)
    : target_(std::move(target)),
      finished_(std::move(finished)),
      flusher_(platform::DispatchQueue::makeSerial("movie copy flush")) {}

MovieUploadCopy::~MovieUploadCopy() { close(); }

void MovieUploadCopy::close() {
    if (input_) {
        input_->close();
        input_->removeFromRunLoop(RunLoop::main());
        input_->setDelegate({});
        input_.reset();
    }
    if (output_) {
        output_->close();
        output_->removeFromRunLoop(RunLoop::main());
        output_->setDelegate({});
        output_.reset();
    }
}

void MovieUploadCopy::handleEvent(platform::net::Stream& stream, StreamEvent event) {
    if (!input_) return;
    // An error on either stream ends the copy. Other output events are ignored below, because
    // reads alone drive the writes.
    if (event == platform::net::StreamEventErrorOccurred) return finish(false);
    if (&stream != static_cast<platform::net::Stream*>(input_.get())) return;
    if (event == platform::net::StreamEventHasBytesAvailable) return copyAvailableBytes();
    if (event == platform::net::StreamEventEndEncountered) {
        if (isWhole()) finishOnDisk();
        else finish(false);
    }
}

void MovieUploadCopy::copyAvailableBytes() {
    buffer_.resize(kReadSize);
    const long read = input_->read(buffer_.data(), buffer_.size());
    // Must come before the cast to unsigned below. A read of 0 bytes is no error: nothing is
    // written and the total stays the same.
    if (read < 0) return finish(false);
    if (read > 0 && !output_->write(buffer_.data(), static_cast<std::size_t>(read))) return finish(false);
    written_ += static_cast<std::uint64_t>(read);
    // A full read is 256 KiB, so 32 of them reach the 8 MiB span. A 20 MiB movie read that way is
    // flushed at 8 and 16 MiB, and finishOnDisk sees to the last 4.
    if (written_ - flushed_ >= kFlushSpan) flushWritten();
}

void MovieUploadCopy::flushWritten() {
    // The span is captured by value, because flushed_ moves on at once. The call starts the
    // write-out without waiting for it; a failure here is passed over, since fdatasync at the end
    // decides the result.
    flusher_->async([target = target_, from = flushed_, length = written_ - flushed_] {
        const int file = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (file < 0) return;
        ::sync_file_range(file, static_cast<off_t>(from), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
        ::close(file);
    });
    flushed_ = written_;
}

void MovieUploadCopy::finishOnDisk() {
    // Stops further input events while the worker syncs. input_ itself stays set, so the copy
    // still counts as running and a new pick is refused until the sync is reported.
    input_->removeFromRunLoop(RunLoop::main());
    // The serial queue runs this after the flushes queued before it. The weak pointer lets the
    // copy be dropped in the meantime.
    flusher_->async([target = target_, weak = weak_from_this()] {
        const int file = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        const bool synced = file >= 0 && ::fdatasync(file) == 0;
        if (file >= 0) ::close(file);
        RunLoop::main().post([weak, synced] {
            auto copy = weak.lock();
            // close() may have been called during the sync, and a closed copy reports nothing.
            if (copy && copy->running()) copy->finish(synced);
        });
    });
}

bool MovieUploadCopy::isWhole() const {
    return sourceSize_ == written_ && FileManager::defaultManager().fileSize(target_) == written_;
}

// The partial copy goes, so no later upload sends half a movie.
void MovieUploadCopy::finish(bool copied) {
    // Closing first makes running() false before the callback is called and ends writing before
    // the partial file is removed.
    close();
    if (!copied) FileManager::defaultManager().removeItem(target_);
    // Moved into a local so it is called at most once and stays alive even if the callback
    // releases this copy.
    if (auto finished = std::move(finished_)) finished(copied);
}

}  // namespace velora::app
