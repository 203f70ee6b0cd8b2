#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/ui/Geometry.h"

namespace velora::app {

// The collage layouts offered for each number of photos: a layout is a list
// of rectangle texts (NSStringFromCGRect), the canvas in the editor's work
// area first, then one tile per photo on the canvas. The values are kept
// exactly as designed, uneven columns included.
class PuzzleLayoutTable {
public:
    static constexpr std::size_t kFewestPictures = 2;
    static constexpr std::size_t kMostPictures = 5;
    static constexpr CGRect kCanvas{{225, 10}, {362, 476}};

    using Layout = std::vector<std::string>;

    // Empty for a count outside kFewestPictures to kMostPictures.
    static std::vector<Layout> layoutsFor(std::size_t pictures);
    // "21.png", "22.png"; "31.png" to "35.png"; and so on, per count.
    static std::vector<std::vector<std::string>> allIconNames();
    // The frame thumbnails "xiangkuang_1.png" to "xiangkuang_5.png".
    static std::vector<std::string> frameThumbnailNames();
    // The frame overlays "01.png" to "05.png", overlay j for thumbnail j.
    static std::vector<std::string> frameOverlayNames();
};

}  // namespace velora::app
