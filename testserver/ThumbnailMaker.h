#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/foundation/Value.h"
#include "testserver/ThumbnailSize.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Scaled JPEG thumbnails of the disk's pictures and videos (the frame at
// kVideoFrameSeconds, or the first of a shorter clip), made on first request
// and kept per content revision, so a changed file gets new ones. Pictures
// are fitted into the box with their aspect kept and never enlarged.
// Thread-safe.
class ThumbnailMaker {
public:
    static constexpr double kJpegQuality = 0.9;
    static constexpr double kVideoFrameSeconds = 1;
    enum class Kind { Picture, Video };

    // Null when the bytes do not decode as a picture (or a video's frame).
    std::shared_ptr<const Bytes> thumbnail(const std::string& contentID, std::int64_t revision,
                                           const std::shared_ptr<const Bytes>& file, Kind kind, ThumbnailSize box);

    static std::shared_ptr<const Bytes> scaled(const Bytes& picture, ThumbnailSize box);
    // The video's frame fitted into the box; without a box, at its own size.
    static std::shared_ptr<const Bytes> videoFrame(const std::shared_ptr<const Bytes>& video,
                                                   std::optional<ThumbnailSize> box);

private:
    using Key = std::tuple<std::string, std::int64_t, int, int>;

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Bytes>> made_;
};

}  // namespace velora::testserver
