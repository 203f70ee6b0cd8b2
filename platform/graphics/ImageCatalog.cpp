/*
 * Finds pictures by name in a folder and shares their pixels among callers. A lookup turns the
 * name into candidate paths, asks the cache under the first path, and otherwise decodes the first
 * file that exists and can be read. The cache holds weak pointers, so it never keeps pixels alive
 * itself.
 */
#include "platform/graphics/ImageCatalog.h"

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/ImageDecoder.h"

namespace velora::platform::graphics {

ImageCatalog::ImageCatalog(std::string folder, std::vector<std::string> variantSuffixes)
    : folder_(std::move(folder)), variants_(std::move(variantSuffixes)) {}

std::vector<std::string> ImageCatalog::variantsForScale(double screenScale) {
    if (screenScale >= 2) return {"@2x", ""};
    return {"", "@2x"};
}

std::vector<std::string> ImageCatalog::candidatePaths(const std::string& name) const {
    if (name.empty() || !FileManager::isInside(folder_, name)) return {};
    const std::filesystem::path relative(name);
    const std::string extension = relative.has_extension() ? relative.extension().string() : ".png";
    const std::filesystem::path stem = relative.parent_path() / relative.stem();
    std::vector<std::string> paths;
    for (const std::string& suffix : variants_) {
        paths.push_back((std::filesystem::path(folder_) / (stem.string() + suffix + extension)).string());
    }
    return paths;
}

std::optional<Image> ImageCatalog::imageNamed(const std::string& name) {
    const std::vector<std::string> paths = candidatePaths(name);
    if (paths.empty()) return std::nullopt;
    // Kept by the files tried, so that "x" and "x.png" share one picture.
    const std::string& key = paths.front();
    // Held through decoding, so threads asking for the same picture at once do not decode it
    // twice.
    std::lock_guard lock(mutex_);
    if (auto image = stillInUse(key)) return image;
    for (const std::string& path : paths) {
        if (!FileManager::defaultManager().fileExists(path)) continue;
        ImageResult result = ImageDecoder::decodeFile(path);
        // A file that fails to decode does not end the search; the next variant is tried.
        if (!result) continue;
        const Image& image = *result.image;
        cache_[key] = Found{image.sharedBitmap(), image.scale(), image.orientation(), image.hasAlpha()};
        return result.image;
    }
    return std::nullopt;
}

// The caller must hold mutex_. An entry whose pixels are gone counts as missing and is overwritten
// by the next successful decode.
std::optional<Image> ImageCatalog::stillInUse(const std::string& key) {
    const auto found = cache_.find(key);
    if (found == cache_.end()) return std::nullopt;
    auto pixels = found->second.pixels.lock();
    if (!pixels) return std::nullopt;
    return Image(std::move(pixels), found->second.scale, found->second.orientation, found->second.hasAlpha);
}

void ImageCatalog::removeAllImages() {
    std::lock_guard lock(mutex_);
    // Images already handed out keep their pixels.
    cache_.clear();
}

}  // namespace velora::platform::graphics
