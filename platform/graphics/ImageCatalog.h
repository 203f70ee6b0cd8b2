#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Image.h"

namespace velora::platform::graphics {

// Pictures by name from one resource folder, as the platform's named lookup
// finds them. A name may carry an extension (".png" is assumed without one)
// and sub-folders ("PbPhotoBrowser.bundle/images/x.png"); each variant suffix
// is tried in order before the extension ("-568h@2x", "@2x", "" for the plain
// file), and a "@2x" file has scale 2. A found picture is shared while
// anything still holds it and read again once nothing does, so the pictures of
// closed screens leave memory; a name with and without its ".png" is one
// picture. removeAllImages() (the memory warning) forgets them all. A missing
// one answers nullopt each time. Names that would leave the folder find
// nothing. Thread-safe.
class ImageCatalog {
public:
    ImageCatalog(std::string folder, std::vector<std::string> variantSuffixes);

    // The platform's order on a screen of this scale: "@2x" then the plain
    // file on a scale-2 screen, the plain file then "@2x" otherwise.
    static std::vector<std::string> variantsForScale(double screenScale);

    std::optional<Image> imageNamed(const std::string& name);
    // The files tried for `name`, in order.
    std::vector<std::string> candidatePaths(const std::string& name) const;
    void removeAllImages();

private:
    std::string folder_;
    std::vector<std::string> variants_;
    std::mutex mutex_;
    // A found picture without its pixels, which stay only while in use.
    struct Found {
        std::weak_ptr<const Bitmap> pixels;
        double scale;
        ImageOrientation orientation;
        bool hasAlpha;
    };
    std::unordered_map<std::string, Found> cache_;

    std::optional<Image> stillInUse(const std::string& key);
};

}  // namespace velora::platform::graphics
