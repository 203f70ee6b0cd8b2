// Any bytes as the image cache's file of a thumbnail address, as a download
// left them: read back as the grid reads a picture, decoded no larger than
// the screen whatever size the file claims, kept in memory, and held within
// the cache's memory limit with the copy still shown.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Classes/photos/CiImageCache.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"

using namespace velora::app;
using namespace velora::platform;

namespace {

constexpr std::size_t kMemoryLimit = 8 * 1024 * 1024;

CiImageCache& scratchCache() {
    static CiImageCache* cache = [] {
        auto* made = new CiImageCache(velora::fuzz::useScratchDataFolder("image-cache") + "/ImageCache");
        made->setMemoryLimit(kMemoryLimit);
        return made;
    }();
    return *cache;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CiImageCache& cache = scratchCache();
    const std::string key = "http://127.0.0.1/thumbnail.jpg";
    FileManager::defaultManager().writeAtomically(cache.cachePathForKey(key), Bytes(data, data + size));
    const UIImageRef shown = cache.imageFromKey(key);
    if (shown) {
        const Image& pixels = shown->CGImage();
        if (std::max(pixels.pixelWidth(), pixels.pixelHeight()) > CiImageCache::decodedSideLimit()) std::abort();
        if (cache.imageFromKey(key) != shown) std::abort();
        cache.storeImage(shown, std::nullopt, key, false);
    }
    if (cache.memoryCost() > cache.memoryLimit()) std::abort();
    cache.removeImageForKey(key);
    return 0;
}
