/*
 * Checks a selection that remembers each ticked section together with its item, a folder flag and
 * an id. After a refresh, follow() reads the new rows and moves each tick to the section where its
 * item now stands, or drops it when the item is gone.
 */
#include "Classes/filemanager/folderlist/FolderListSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velora::app {
namespace {

using Item = FolderListSelection::Item;

// The rows' items in section order, as a refresh leaves them.
void followRows(FolderListSelection& selection, const std::vector<Item>& rows) {
    // The selection gets a row count and a reader, not the rows themselves; at() throws if it asks
    // for a section outside them.
    selection.follow(static_cast<int>(rows.size()), [&](int section) { return rows.at(static_cast<std::size_t>(section)); });
}

TEST(FolderListSelectionTest, TicksFollowTheirItemsAcrossARefresh) {
    FolderListSelection selection;
    selection.tick(0, {true, "7"});
    selection.tick(2, {false, "7"});
    selection.tick(3, {false, "gone"});
    selection.tick(5, {false, "x"});

    // The folder moved down, the file "7" up, "gone" left, "x" is shown twice.
    followRows(selection, {{false, "7"}, {false, "x"}, {true, "new"}, {true, "7"}, {false, "x"}});
    // File "7" goes from 2 to 0, "x" from 5 to 1 and folder "7" from 0 to 3.
    EXPECT_EQ(selection.sections(), (std::vector<int>{0, 1, 3})) << "a folder and a file of one id stay apart";
    EXPECT_EQ(selection.bySection().at(0), (Item{false, "7"}));
    EXPECT_EQ(selection.bySection().at(1), (Item{false, "x"})) << "an item shown twice is ticked at its first row";
    EXPECT_EQ(selection.bySection().at(3), (Item{true, "7"}));

    followRows(selection, {});
    EXPECT_TRUE(selection.empty()) << "an emptied folder keeps no tick";
}

TEST(FolderListSelectionTest, AnUntickedListReadsNoRow) {
    FolderListSelection selection;
    int read = 0;
    selection.follow(1000, [&](int) {
        ++read;
        return Item{};
    });
    // With nothing ticked there is nothing to look for, so even 1000 rows cost no read.
    EXPECT_EQ(read, 0);
}

TEST(FolderListSelectionTest, SaysWhetherAFolderIsTicked) {
    FolderListSelection selection;
    EXPECT_FALSE(selection.holdsFolder());
    selection.tick(4, {false, "a"});
    EXPECT_FALSE(selection.holdsFolder());
    selection.tick(1, {true, "b"});
    EXPECT_TRUE(selection.holdsFolder());
    EXPECT_TRUE(selection.isTicked(1));
    EXPECT_FALSE(selection.isTicked(2));
    // The file at section 4 stays ticked, so holdsFolder() has to look at the items and not just
    // at whether anything is ticked.
    selection.untick(1);
    EXPECT_FALSE(selection.holdsFolder());
    EXPECT_EQ(selection.size(), 1u);
}

}  // namespace
}  // namespace velora::app
