/*
 * Asks each format in turn whether it recognises the data and hands the bytes to the first that
 * does, passing on the caller's limits. Decoding a file reads it whole, runs the same choice of
 * decoder and only then applies the scale found in the name. A failure comes back as a result with
 * an error and no image.
 */
#include "platform/graphics/ImageDecoder.h"

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/BmpDecoder.h"
#include "platform/graphics/GifSource.h"
#include "platform/graphics/ImageError.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

namespace velora::platform::graphics {

ImageResult ImageDecoder::decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    if (bytes.empty()) return ImageResult::failure(ImageError::kCorruptData, "no picture data");
    if (PngCodec::matches(bytes)) return PngCodec::decode(bytes, options.limits);
    if (JpegCodec::matches(bytes)) return JpegCodec::decode(bytes, options);
    if (BmpDecoder::matches(bytes)) return BmpDecoder::decode(bytes, options.limits);
    if (GifReader::matches(bytes)) {
        ErrorRef error;
        auto source = GifSource::open(bytes, options.limits, &error);
        if (!source) return {std::nullopt, error};
        // GifSource hands back a source and an ErrorRef instead of an ImageResult, so both
        // outcomes are wrapped here.
        auto first = source->imageAtIndex(0);
        if (!first) return ImageResult::failure(ImageError::kTooLarge, "GIF: no memory for the picture");
        return {std::move(first), nullptr};
    }
    return ImageResult::failure(ImageError::kUnsupportedFormat, "not a PNG, JPEG, GIF or BMP picture");
}

ImageResult ImageDecoder::decodeFile(const std::string& path, const DecodeOptions& options) {
    ErrorRef readError;
    auto bytes = FileManager::defaultManager().contentsAtPath(path, &readError);
    if (!bytes) {
        return {std::nullopt, Error::make(ImageError::kDomain, ImageError::kUnreadableFile, "cannot read " + path,
                                          readError)};
    }
    ImageResult result = decode(*bytes, options);
    // The bytes alone carry no file name, so the scale is set here, and only on success because a
    // failed result has no image to change.
    if (result.image) result.image = result.image->withScale(scaleForPath(path));
    return result;
}

double ImageDecoder::scaleForPath(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    return stem.ends_with("@2x") ? 2.0 : 1.0;
}

}  // namespace velora::platform::graphics
