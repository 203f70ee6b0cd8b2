#include <gtest/gtest.h>

#include "formats/regex/RXLruSet.h"

using namespace velora::formats::regex;

TEST(RXLruSetTest, FillsFromWayThreeAndEvictsTheLeastRecentlyUsed) {
    RXLruSet set;
    std::vector<int> victims;
    for (int i = 0; i < 4; ++i) {
        victims.push_back(set.victim());
        set.use(victims.back());
    }
    EXPECT_EQ(victims, (std::vector<int>{3, 2, 1, 0}));
    // Way 3 is now the oldest; touching it leaves way 2 the oldest.
    EXPECT_EQ(set.victim(), 3);
    set.use(3);
    EXPECT_EQ(set.victim(), 2);
    set.use(2);
    set.use(1);
    EXPECT_EQ(set.victim(), 0);
}
