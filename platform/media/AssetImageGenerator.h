#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaTime.h"
#include "platform/media/URLAsset.h"

namespace velora::platform::media {

// Pictures of a video's frames (libavformat, libavcodec, libswscale). With
// the preferred track transform applied, the frame is turned as the track's
// display matrix says (rotation by quarter turns, and mirroring), so a clip
// filmed upright comes out upright. Frames beyond FramePicture's limits do
// not decode. Not thread-safe; each call opens the file.
class AssetImageGenerator {
public:
    static constexpr const char* kErrorDomain = "AVFoundationErrorDomain";
    static constexpr std::int64_t kErrorDecodeFailed = -11821;
    static constexpr std::int64_t kErrorFileFormatNotRecognized = -11829;

    explicit AssetImageGenerator(std::shared_ptr<const URLAsset> asset) : asset_(std::move(asset)) {}
    // A file held in memory.
    explicit AssetImageGenerator(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}

    void setAppliesPreferredTrackTransform(bool applies) { appliesPreferredTrackTransform_ = applies; }
    bool appliesPreferredTrackTransform() const { return appliesPreferredTrackTransform_; }

    // The frame shown at `time` (the last one when the time lies past the
    // end); none, with `error`, when the asset has no video that decodes.
    std::optional<graphics::Image> copyCGImageAtTime(CMTime time, CMTime* actualTime, ErrorRef* error) const;

private:
    std::shared_ptr<const URLAsset> asset_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    bool appliesPreferredTrackTransform_ = false;
};

}  // namespace velora::platform::media
