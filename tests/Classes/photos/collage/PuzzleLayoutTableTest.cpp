/*
 * Compares the collage layout table with a second copy of its rectangles written out here, and
 * checks the icon and frame file names that go with it. A layout is a list of rectangle strings,
 * the canvas first and then one tile for each photo. Layouts exist for two to five photos, and
 * other counts give an empty list.
 */
#include "Classes/photos/collage/PuzzleLayoutTable.h"

#include <gtest/gtest.h>

using namespace velora::app;

namespace {

using Table = PuzzleLayoutTable;

// Every layout's rectangles, written out as the collage designs give them.
TEST(PuzzleLayoutTableTest, EveryLayoutHoldsTheCanvasThenItsTilesExactly) {
    // The canvas is compared as text, so its spacing and braces must match exactly, while the
    // tiles are parsed and compared as numbers.
    const char* canvas = "{{225, 10}, {362, 476}}";
    // Indexed by photo count less two, then layout, then tile, so the second tile of the first
    // layout for three photos is expected[1][0][1]. The order of layouts matters, because they are
    // matched by position.
    const std::vector<std::vector<std::vector<CGRect>>> expected = {
        {
            {{{8, 7}, {165, 460}}, {{185, 7}, {165, 460}}},
            {{{8, 7}, {343, 222}}, {{8, 240}, {343, 222}}},
        },
        {
            {{{8, 7}, {165, 222}}, {{8, 238}, {165, 222}}, {{183, 7}, {165, 455}}},
            {{{8, 7}, {165, 457}}, {{184, 7}, {165, 222}}, {{184, 238}, {165, 222}}},
            {{{8, 7}, {340, 225}}, {{8, 243}, {165, 220}}, {{184, 243}, {165, 220}}},
            {{{8, 7}, {165, 220}}, {{184, 7}, {165, 220}}, {{8, 243}, {330, 220}}},
            {{{8, 7}, {165, 457}}, {{184, 7}, {165, 150}}, {{184, 164}, {165, 300}}},
        },
        {
            {{{8, 7}, {165, 255}}, {{8, 270}, {165, 200}}, {{184, 7}, {165, 255}}, {{184, 270}, {165, 200}}},
            {{{8, 7}, {165, 457}}, {{184, 7}, {165, 147}}, {{184, 167}, {165, 142}}, {{184, 322}, {165, 141}}},
            {{{8, 7}, {165, 147}}, {{8, 168}, {165, 142}}, {{8, 322}, {165, 141}}, {{184, 7}, {165, 457}}},
            {{{8, 7}, {165, 147}}, {{8, 165}, {165, 298}}, {{184, 7}, {165, 298}}, {{184, 315}, {165, 147}}},
            {{{8, 7}, {165, 298}}, {{8, 315}, {165, 147}}, {{183, 7}, {165, 147}}, {{184, 165}, {165, 298}}},
        },
        {
            {{{8, 7}, {165, 148}}, {{8, 168}, {165, 141}}, {{8, 322}, {165, 141}}, {{183, 7}, {165, 222}},
             {{183, 240}, {164, 222}}},
            {{{8, 7}, {165, 295}}, {{8, 315}, {165, 147}}, {{183, 7}, {165, 141}}, {{183, 160}, {165, 141}},
             {{183, 315}, {165, 148}}},
            {{{8, 7}, {165, 457}}, {{184, 7}, {165, 107}}, {{184, 125}, {165, 107}}, {{184, 241}, {165, 107}},
             {{184, 357}, {165, 107}}},
            {{{8, 7}, {165, 107}}, {{8, 125}, {165, 107}}, {{8, 241}, {165, 107}}, {{8, 358}, {165, 107}},
             {{184, 7}, {165, 457}}},
            {{{8, 7}, {165, 225}}, {{8, 243}, {165, 220}}, {{184, 7}, {165, 142}}, {{184, 162}, {165, 142}},
             {{184, 316}, {165, 147}}},
        },
    };
    for (std::size_t n = 2; n <= 5; ++n) {
        const auto layouts = Table::layoutsFor(n);
        // The sizes are asserted before the entries are read, so a missing layout or tile ends the
        // test instead of reading past the end.
        ASSERT_EQ(layouts.size(), expected[n - 2].size()) << n << " photos";
        for (std::size_t k = 0; k < layouts.size(); ++k) {
            const auto& layout = layouts[k];
            ASSERT_EQ(layout.size(), n + 1) << n << " photos, layout " << k + 1;
            EXPECT_EQ(layout[0], canvas);
            for (std::size_t i = 1; i <= n; ++i) {
                // The table's tiles start at 1, after the canvas, and the expected ones at 0,
                // hence the i - 1.
                EXPECT_EQ(CGRectFromString(layout[i]), expected[n - 2][k][i - 1])
                    << n << " photos, layout " << k + 1 << ", tile " << i;
            }
        }
    }
}

TEST(PuzzleLayoutTableTest, CountsOutsideTwoToFiveHaveNoLayouts) {
    // Takes both counts below the range, the first one above it and one far above, where an
    // unchecked index would run off the table.
    for (std::size_t n : {0, 1, 6, 100}) EXPECT_TRUE(Table::layoutsFor(n).empty()) << n;
}

TEST(PuzzleLayoutTableTest, IconAndFrameNamesFollowTheLayoutsAndFrames) {
    const auto icons = Table::allIconNames();
    ASSERT_EQ(icons.size(), 4u);
    // A name is the photo count followed by the layout number, so the two layouts for two photos
    // are 21 and 22. The outer list starts at two photos, which makes icons[2] the one for four
    // and icons[3] the one for five.
    EXPECT_EQ(icons[0], (std::vector<std::string>{"21.png", "22.png"}));
    EXPECT_EQ(icons[2], (std::vector<std::string>{"41.png", "42.png", "43.png", "44.png", "45.png"}));
    // There are five layouts for five photos, so the last name is 55. A layout added to the table
    // needs an icon here as well.
    EXPECT_EQ(icons[3].back(), "55.png");
    EXPECT_EQ(Table::frameThumbnailNames().front(), "xiangkuang_1.png");
    // There are as many thumbnails as overlays, five of each, so a frame added to one list has to
    // be added to the other.
    EXPECT_EQ(Table::frameThumbnailNames().size(), 5u);
    EXPECT_EQ(Table::frameOverlayNames(), (std::vector<std::string>{"01.png", "02.png", "03.png", "04.png", "05.png"}));
}

}  // namespace
