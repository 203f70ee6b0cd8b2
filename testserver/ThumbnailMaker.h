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

// Scaled JPEG thumbnails of the disk's pictures, made on first request and
// kept per content revision, so a changed picture gets new ones. Pictures are
// fitted into the box with their aspect kept and never enlarged. Thread-safe.
class ThumbnailMaker {
public:
    static constexpr double kJpegQuality = 0.9;

    // Null when the bytes do not decode as a picture.
    std::shared_ptr<const Bytes> thumbnail(const std::string& contentID, std::int64_t revision,
                                           const std::shared_ptr<const Bytes>& picture, ThumbnailSize box);

    static std::shared_ptr<const Bytes> scaled(const Bytes& picture, ThumbnailSize box);

private:
    using Key = std::tuple<std::string, std::int64_t, int, int>;

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Bytes>> made_;
};

}  // namespace velora::testserver
