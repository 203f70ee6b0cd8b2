/*
 * Opens media with FFmpeg from a path or from bytes in memory, and returns a source only once its
 * streams are found. For bytes, FFmpeg calls readMemory and seekMemory, which share one Memory
 * with the data and the read position. Failed opens leave what is already attached to the source
 * to its destructor.
 */
#include "platform/media/MediaSource.h"

#include <algorithm>
#include <cstring>

namespace velora::platform::media {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

}  // namespace

std::unique_ptr<MediaSource> MediaSource::openPath(const std::string& path) {
    prepareFfmpeg();
    std::unique_ptr<MediaSource> source(new MediaSource());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "tls_verify", "1", 0);  // an https source must prove who it is
    const int opened = avformat_open_input(&source->format_, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open succeeded.
    av_dict_free(&options);
    if (opened < 0 || !source->findStreams()) return nullptr;
    return source;
}

std::unique_ptr<MediaSource> MediaSource::openBytes(std::vector<std::uint8_t> bytes) {
    prepareFfmpeg();
    std::unique_ptr<MediaSource> source(new MediaSource());
    source->memory_ = std::make_unique<Memory>(Memory{std::move(bytes), 0});
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return nullptr;
    source->io_ = avio_alloc_context(buffer, kIoBufferSize, 0, source->memory_.get(), &readMemory, nullptr, &seekMemory);
    // Without a context nothing else owns the buffer yet; from here on the destructor frees it
    // through io_.
    if (!source->io_) {
        av_free(buffer);
        return nullptr;
    }
    source->format_ = avformat_alloc_context();
    if (!source->format_) return nullptr;
    source->format_->pb = source->io_;
    // Tells FFmpeg that the I/O context is ours, so closing the format leaves it to the
    // destructor.
    source->format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&source->format_, nullptr, nullptr, nullptr) < 0 || !source->findStreams()) return nullptr;
    return source;
}

MediaSource::~MediaSource() {
    // The format goes first because it reads through io_. The buffer is then freed by way of io_,
    // as FFmpeg may have replaced the one first allocated.
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

bool MediaSource::findStreams() { return avformat_find_stream_info(format_, nullptr) >= 0; }

double MediaSource::duration() const {
    // FFmpeg counts in microseconds, so 2500000 gives 2.5; an unknown duration is negative and
    // gives 0.
    return format_->duration > 0 ? double(format_->duration) / AV_TIME_BASE : 0;
}

int MediaSource::readMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto* memory = static_cast<Memory*>(opaque);
    const std::size_t left = memory->bytes.size() - memory->position;
    if (left == 0) return AVERROR_EOF;
    const std::size_t count = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, memory->bytes.data() + memory->position, count);
    memory->position += count;
    return static_cast<int>(count);
}

std::int64_t MediaSource::seekMemory(void* opaque, std::int64_t offset, int whence) {
    auto* memory = static_cast<Memory*>(opaque);
    const auto size = static_cast<std::int64_t>(memory->bytes.size());
    // A question about the size, which must not move the position.
    if (whence == AVSEEK_SIZE) return size;
    std::int64_t target = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) target += static_cast<std::int64_t>(memory->position);
    if ((whence & ~AVSEEK_FORCE) == SEEK_END) target += size;
    // The end itself is allowed, and the next read there reports end of file. Going further is
    // refused, or the subtraction in readMemory would wrap. In 100 bytes at position 40, -10 leads
    // to 30 from the current position and to 90 from the end.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    memory->position = static_cast<std::size_t>(target);
    return target;
}

}  // namespace velora::platform::media
