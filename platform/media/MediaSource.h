#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/FfmpegHandles.h"

namespace velora::platform::media {

// An opened media file for libavformat: a path (or a URL libavformat reads,
// with certificates verified for https) or bytes in memory read through a
// custom I/O context. Owns the format context and what it reads from.
// Not thread-safe.
class MediaSource {
public:
    // Null when libavformat cannot open or recognise the input.
    static std::unique_ptr<MediaSource> openPath(const std::string& path);
    static std::unique_ptr<MediaSource> openBytes(std::vector<std::uint8_t> bytes);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    AVFormatContext* format() const { return format_; }
    // Seconds; 0 when the file does not say.
    double duration() const;

private:
    MediaSource() = default;

    struct Memory {
        std::vector<std::uint8_t> bytes;
        std::size_t position = 0;
    };
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    std::unique_ptr<Memory> memory_;

    static int readMemory(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence);
    bool findStreams();
};

}  // namespace velora::platform::media
