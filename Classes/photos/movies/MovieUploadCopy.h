#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/net/FileInputStream.h"
#include "platform/net/FileOutputStream.h"
#include "platform/net/StreamDelegate.h"

namespace velora::app {

// One copy of a picked movie into Documents through a pair of file streams
// on the main run loop, in reads of at most 256 KiB, so the screen stays
// responsive. Every byte read is written; a stream error, a short write, or
// a source or copy that changed under it (the copy does not hold the
// source's bytes as they were at the start) ends the copy, removes the
// partial file and reports failure. The streams
// close at the copy's end either way. The bytes written go on to the disk
// as the copy goes, and all of them before the copy reports its end, from a
// worker thread: a large copy's unwritten pages would otherwise make the
// main thread wait, in its writes and in any later durable write of another
// file. Make it with start(). Main thread.
class MovieUploadCopy : public platform::net::StreamDelegate, public std::enable_shared_from_this<MovieUploadCopy> {
public:
    static constexpr std::size_t kReadSize = 262144;
    // Written bytes are sent to the disk in spans of this size.
    static constexpr std::uint64_t kFlushSpan = 8 * 1024 * 1024;
    // True when the copy is complete.
    using Finished = std::function<void(bool copied)>;

    static std::shared_ptr<MovieUploadCopy> start(const std::string& source, std::string target, Finished finished);
    ~MovieUploadCopy() override;

    bool running() const { return input_ != nullptr; }
    const std::string& target() const { return target_; }
    // Closes both streams and takes them off the run loop; nothing more is
    // reported.
    void close();

    void handleEvent(platform::net::Stream& stream, platform::net::StreamEvent event) override;

    MovieUploadCopy(std::string target, Finished finished);

private:
    std::string target_;
    Finished finished_;
    std::shared_ptr<platform::net::FileInputStream> input_;
    std::shared_ptr<platform::net::FileOutputStream> output_;
    std::vector<std::uint8_t> buffer_;
    std::optional<std::uint64_t> sourceSize_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
    platform::DispatchQueueRef flusher_;

    void copyAvailableBytes();
    void flushWritten();
    // Reports the end once every byte is on the disk; nothing when closed first.
    void finishOnDisk();
    bool isWhole() const;
    void finish(bool copied);
};

}  // namespace velora::app
