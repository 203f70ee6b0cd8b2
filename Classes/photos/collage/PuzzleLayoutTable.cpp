/*
 * Holds the tile rectangles of the collage layouts and hands them out as rectangle texts, together
 * with the numbered image names for the bar and the frames. The row for n pictures sits at index n
 * - 2, and the position of a layout in its row ties it to its icon, so both lookups read the same
 * table.
 */
#include "Classes/photos/collage/PuzzleLayoutTable.h"

#include <array>

namespace velora::app {
namespace {

using Tiles = std::vector<CGRect>;

CGRect r(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}

// Built on the first call and shared by later ones. Order matters: icon "32.png" belongs to the
// second layout in the row for three pictures, so a new layout goes at the end of its row unless
// the icons are renumbered. Each layout needs as many tiles as its row has pictures, because the
// editor pairs tile and picture by position.
const std::array<std::vector<Tiles>, 4>& tileTable() {
    static const std::array<std::vector<Tiles>, 4> table = {{
        {
            {r(8, 7, 165, 460), r(185, 7, 165, 460)},
            {r(8, 7, 343, 222), r(8, 240, 343, 222)},
        },
        {
            {r(8, 7, 165, 222), r(8, 238, 165, 222), r(183, 7, 165, 455)},
            {r(8, 7, 165, 457), r(184, 7, 165, 222), r(184, 238, 165, 222)},
            {r(8, 7, 340, 225), r(8, 243, 165, 220), r(184, 243, 165, 220)},
            {r(8, 7, 165, 220), r(184, 7, 165, 220), r(8, 243, 330, 220)},
            {r(8, 7, 165, 457), r(184, 7, 165, 150), r(184, 164, 165, 300)},
        },
        {
            {r(8, 7, 165, 255), r(8, 270, 165, 200), r(184, 7, 165, 255), r(184, 270, 165, 200)},
            {r(8, 7, 165, 457), r(184, 7, 165, 147), r(184, 167, 165, 142), r(184, 322, 165, 141)},
            {r(8, 7, 165, 147), r(8, 168, 165, 142), r(8, 322, 165, 141), r(184, 7, 165, 457)},
            {r(8, 7, 165, 147), r(8, 165, 165, 298), r(184, 7, 165, 298), r(184, 315, 165, 147)},
            {r(8, 7, 165, 298), r(8, 315, 165, 147), r(183, 7, 165, 147), r(184, 165, 165, 298)},
        },
        {
            {r(8, 7, 165, 148), r(8, 168, 165, 141), r(8, 322, 165, 141), r(183, 7, 165, 222),
             r(183, 240, 164, 222)},
            {r(8, 7, 165, 295), r(8, 315, 165, 147), r(183, 7, 165, 141), r(183, 160, 165, 141),
             r(183, 315, 165, 148)},
            {r(8, 7, 165, 457), r(184, 7, 165, 107), r(184, 125, 165, 107), r(184, 241, 165, 107),
             r(184, 357, 165, 107)},
            {r(8, 7, 165, 107), r(8, 125, 165, 107), r(8, 241, 165, 107), r(8, 358, 165, 107),
             r(184, 7, 165, 457)},
            {r(8, 7, 165, 225), r(8, 243, 165, 220), r(184, 7, 165, 142), r(184, 162, 165, 142),
             r(184, 316, 165, 147)},
        },
    }};
    return table;
}

// Both ends are included, and a last below first gives an empty list. Prefix "3" with 1 to 5
// yields "31.png" to "35.png".
std::vector<std::string> numberedNames(const std::string& prefix, int first, int last) {
    std::vector<std::string> names;
    for (int k = first; k <= last; ++k) names.push_back(prefix + std::to_string(k) + ".png");
    return names;
}

}  // namespace

std::vector<PuzzleLayoutTable::Layout> PuzzleLayoutTable::layoutsFor(std::size_t pictures) {
    // Must come before the lookup: the count is unsigned, so 1 - 2 would wrap to a huge index.
    if (pictures < kFewestPictures || pictures > kMostPictures) return {};
    std::vector<Layout> layouts;
    for (const Tiles& tiles : tileTable()[pictures - kFewestPictures]) {
        // The canvas text goes in first, so a layout for three pictures has four entries and tile
        // i stands at index i.
        Layout layout{NSStringFromCGRect(kCanvas)};
        for (const CGRect& tile : tiles) layout.push_back(NSStringFromCGRect(tile));
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

std::vector<std::vector<std::string>> PuzzleLayoutTable::allIconNames() {
    std::vector<std::vector<std::string>> names;
    for (std::size_t n = kFewestPictures; n <= kMostPictures; ++n) {
        // The number of names follows the table's row, so two pictures give two icons and three
        // give five.
        const int layouts = static_cast<int>(tileTable()[n - kFewestPictures].size());
        names.push_back(numberedNames(std::to_string(n), 1, layouts));
    }
    return names;
}

std::vector<std::string> PuzzleLayoutTable::frameThumbnailNames() {
    return numberedNames("xiangkuang_", 1, 5);
}

std::vector<std::string> PuzzleLayoutTable::frameOverlayNames() {
    // The prefix "0" makes two-digit numbers up to 9; a tenth overlay would come out as "010.png".
    return numberedNames("0", 1, 5);
}

}  // namespace velora::app
