#include "Classes/photos/movies/MovieUploadCopy.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace velora::app {

using platform::net::FileInputStream;
using platform::net::FileOutputStream;
using platform::net::StreamEvent;

std::shared_ptr<MovieUploadCopy> MovieUploadCopy::start(const std::string& source, std::string target,
                                                        Finished finished) {
    auto copy = std::make_shared<MovieUploadCopy>(std::move(target), std::move(finished));
    copy->sourceSize_ = FileManager::defaultManager().fileSize(source);
    copy->input_ = std::make_shared<FileInputStream>(source);
    copy->output_ = std::make_shared<FileOutputStream>(copy->target_, true);
    for (platform::net::Stream* stream : {static_cast<platform::net::Stream*>(copy->input_.get()),
                                          static_cast<platform::net::Stream*>(copy->output_.get())}) {
        stream->setDelegate(copy);
        stream->scheduleInRunLoop(RunLoop::main());
    }
    copy->input_->open();
    if (!copy->output_->open()) copy->finish(false);
    return copy;
}

MovieUploadCopy::MovieUploadCopy(std::string target, Finished finished)
    : target_(std::move(target)), finished_(std::move(finished)) {}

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
    if (event == platform::net::StreamEventErrorOccurred) return finish(false);
    if (&stream != static_cast<platform::net::Stream*>(input_.get())) return;
    if (event == platform::net::StreamEventHasBytesAvailable) return copyAvailableBytes();
    if (event == platform::net::StreamEventEndEncountered) finish(isWhole());
}

void MovieUploadCopy::copyAvailableBytes() {
    buffer_.resize(kReadSize);
    const long read = input_->read(buffer_.data(), buffer_.size());
    if (read < 0) return finish(false);
    if (read > 0 && !output_->write(buffer_.data(), static_cast<std::size_t>(read))) return finish(false);
    written_ += static_cast<std::uint64_t>(read);
}

bool MovieUploadCopy::isWhole() const {
    return sourceSize_ == written_ && FileManager::defaultManager().fileSize(target_) == written_;
}

// The partial copy goes, so no later upload sends half a movie.
void MovieUploadCopy::finish(bool copied) {
    close();
    if (!copied) FileManager::defaultManager().removeItem(target_);
    if (auto finished = std::move(finished_)) finished(copied);
}

}  // namespace velora::app
