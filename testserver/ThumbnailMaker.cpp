#include "testserver/ThumbnailMaker.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/JpegCodec.h"

namespace velora::testserver {

using namespace velora::platform::graphics;

std::shared_ptr<const Bytes> ThumbnailMaker::thumbnail(const std::string& contentID, std::int64_t revision,
                                                       const std::shared_ptr<const Bytes>& picture,
                                                       ThumbnailSize box) {
    Key key{contentID, revision, box.width, box.height};
    std::lock_guard lock(mutex_);
    std::erase_if(made_, [&](const auto& entry) {
        return std::get<0>(entry.first) == contentID && std::get<1>(entry.first) != revision;
    });
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    auto made = picture ? scaled(*picture, box) : nullptr;
    if (made) made_.emplace(key, made);
    return made;
}

std::shared_ptr<const Bytes> ThumbnailMaker::scaled(const Bytes& picture, ThumbnailSize box) {
    DecodeOptions options;
    options.minimumWidth = box.width;
    options.minimumHeight = box.height;
    ImageResult decoded = ImageDecoder::decode(picture, options);
    if (!decoded) return nullptr;
    CGSize size = decoded.image->size();
    double factor = std::min({1.0, box.width / size.width, box.height / size.height});
    CGSize fitted{std::max(1.0, std::round(size.width * factor)), std::max(1.0, std::round(size.height * factor))};
    auto image = ImageScaling::resized(*decoded.image, fitted);
    if (!image) return nullptr;
    auto jpeg = JpegCodec::encode(*image, kJpegQuality);
    return jpeg ? std::make_shared<const Bytes>(std::move(*jpeg)) : nullptr;
}

}  // namespace velora::testserver
