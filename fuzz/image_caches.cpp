// The picture caches' files, any bytes as one: the first byte picks the
// image cache (a downloaded picture's copy on disk, read back for its
// address as the grid reads it, decoded no larger than the screen whatever
// size the file claims, handed out again while shown, and held within the
// cache's memory limit) or the photo library's thumbnail cache (a picture
// file made into its thumbnail). Files live in a scratch data folder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/photos/webimages/CiImageCache.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/stores/ThumbnailCache.h"

using namespace velora::platform;
using velora::app::CiImageCache;
using velora::platform::stores::ThumbnailCache;

namespace {

constexpr const char* kAddress = "http://127.0.0.1:9/photos/thumbnail.jpg";

constexpr std::size_t kMemoryLimit = 8 * 1024 * 1024;

CiImageCache& imageCache() {
    static CiImageCache cache(Paths::cachesDirectory() + "/" + CiImageCache::kFolderName);
    return cache;
}

void readImageCacheCopy(const Bytes& bytes) {
    CiImageCache& cache = imageCache();
    FileManager::defaultManager().writeAtomically(cache.cachePathForKey(kAddress), bytes);
    cache.clearMemory();
    if (const auto shown = cache.imageFromKey(kAddress)) {
        const auto& pixels = shown->CGImage();
        if (std::max(pixels.pixelWidth(), pixels.pixelHeight()) > CiImageCache::decodedSideLimit()) std::abort();
        if (cache.imageFromKey(kAddress) != shown) std::abort();
        cache.storeImage(shown, kAddress, false);
        cache.imageFromKey(kAddress, false);
    }
    if (cache.memoryCost() > cache.memoryLimit()) std::abort();
}

void makeThumbnail(const Bytes& bytes) {
    static ThumbnailCache cache;
    static const std::string path = Paths::documentsDirectory() + "/picture";
    FileManager::defaultManager().writeAtomically(path, bytes);
    cache.removeAll();
    cache.thumbnailOf(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("image-caches");
    FileManager::defaultManager().createDirectory(Paths::documentsDirectory(), true);
    imageCache().setMemoryLimit(kMemoryLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    if (data[0] & 1) {
        makeThumbnail(bytes);
    } else {
        readImageCacheCopy(bytes);
    }
    return 0;
}
