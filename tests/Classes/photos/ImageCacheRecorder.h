/*
 * Collects the answers of cache lookups for tests: a hit appends its key to one list, a miss to
 * the other. Order holds within each list but not between them, and a miss leaves the last image
 * untouched.
 */
#pragma once

#include <string>
#include <vector>

#include "Classes/photos/CiImageCacheDelegate.h"

namespace velora::app {

// What a cache lookup answered, in order.
class ImageCacheRecorder : public CiImageCacheDelegate {
public:
    std::vector<std::string> found;
    std::vector<std::string> missed;
    UIImageRef lastImage;

    void imageCacheDidFindImage(CiImageCache&, const UIImageRef& image, const std::string& key,
                                const std::any&) override {
        found.push_back(key);
        lastImage = image;
    }
    void imageCacheDidNotFindImageForKey(CiImageCache&, const std::string& key, const std::any&) override {
        missed.push_back(key);
    }
    std::size_t answers() const { return found.size() + missed.size(); }
};

}  // namespace velora::app
