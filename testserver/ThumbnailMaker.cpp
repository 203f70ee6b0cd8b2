/*
 * Makes JPEG thumbnails from pictures and video frames and remembers them by content, revision and
 * box. A lookup first discards what other revisions of the content left behind, then decodes only
 * if the key is missing. Both decoding paths end in the same fitting and encoding step, and a null
 * from any stage is passed on as null.
 */
#include "testserver/ThumbnailMaker.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/media/AssetImageGenerator.h"

namespace velora::testserver {

using namespace velora::platform::graphics;
using velora::platform::media::AssetImageGenerator;
using velora::platform::media::CMTime;
using velora::platform::media::CMTimeMake;

namespace {

std::shared_ptr<const Bytes> fittedJpeg(const Image& picture, std::optional<ThumbnailSize> box) {
    const CGSize size = picture.size();
    // A 4000 x 3000 picture in a 160 x 160 box gets min(1, 0.04, 0.053) = 0.04, hence 160 x 120.
    // The 1.0 prevents enlargement.
    const double factor = box ? std::min({1.0, box->width / size.width, box->height / size.height}) : 1.0;
    // Very flat pictures could round to a side of 0: 5000 x 10 in that box gives a height of 0.32,
    // raised to 1.
    const CGSize fitted{std::max(1.0, std::round(size.width * factor)), std::max(1.0, std::round(size.height * factor))};
    auto image = ImageScaling::resized(picture, fitted);
    if (!image) return nullptr;
    auto jpeg = JpegCodec::encode(*image, ThumbnailMaker::kJpegQuality);
    return jpeg ? std::make_shared<const Bytes>(std::move(*jpeg)) : nullptr;
}

}  // namespace

std::shared_ptr<const Bytes> ThumbnailMaker::thumbnail(const std::string& contentID, std::int64_t revision,
                                                       const std::shared_ptr<const Bytes>& file, Kind kind,
                                                       ThumbnailSize box) {
    Key key{contentID, revision, box.width, box.height};
    // Held through decoding too, so simultaneous requests for one thumbnail make it once; requests
    // for others wait meanwhile.
    std::lock_guard lock(mutex_);
    std::erase_if(made_, [&](const auto& entry) {
        return std::get<0>(entry.first) == contentID && std::get<1>(entry.first) != revision;
    });
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    std::shared_ptr<const Bytes> made;
    if (file) made = kind == Kind::Video ? videoFrame(file, box) : scaled(*file, box);
    // Failures are not kept, so a later request tries again.
    if (made) made_.emplace(key, made);
    return made;
}

std::shared_ptr<const Bytes> ThumbnailMaker::scaled(const Bytes& picture, ThumbnailSize box) {
    DecodeOptions options;
    options.minimumWidth = box.width;
    options.minimumHeight = box.height;
    ImageResult decoded = ImageDecoder::decode(picture, options);
    return decoded ? fittedJpeg(*decoded.image, box) : nullptr;
}

std::shared_ptr<const Bytes> ThumbnailMaker::videoFrame(const std::shared_ptr<const Bytes>& video,
                                                        std::optional<ThumbnailSize> box) {
    const AssetImageGenerator generator(video);
    CMTime shownAt{};
    auto frame = generator.copyCGImageAtTime(CMTimeMake(static_cast<std::int64_t>(kVideoFrameSeconds * 1000), 1000), &shownAt, nullptr);
    // A clip shorter than that shows its last frame there: take its first.
    if (frame && shownAt.seconds() < kVideoFrameSeconds - 0.1) {
        frame = generator.copyCGImageAtTime(CMTimeMake(0, 1000), nullptr, nullptr);
    }
    return frame ? fittedJpeg(*frame, box) : nullptr;
}

}  // namespace velora::testserver
