/*
 * Checks the row bookkeeping behind the music lists without a screen. The local half reads a
 * temporary folder and has to be read again after the folder changes; the cloud half is fed
 * made-up pages in the order a server would send them. Row numbers, counts and the "more" row are
 * then compared after each step.
 */
#include "Classes/media/MusicListRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

// Ids run on from `first`, so cloudPageOf(5, 20) gives id20 to id24 and follows a full first page
// without a gap.
ArrayRef cloudPageOf(int count, int first) {
    auto page = Array::make();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ContentModel>();
        item->setContentID("id" + std::to_string(first + i));
        page->push(Value(item));
    }
    return page;
}

// Walks up from row 0 until localItem() gives null, so the loop ends only because a row past the
// last has no entry.
std::vector<std::string> localNames(const MusicListRows& lists) {
    std::vector<std::string> names;
    for (int row = 0; const auto entry = lists.localItem(row); ++row) names.push_back(entry->localMusicName());
    return names;
}

TEST(MusicListRowsTest, TheLocalListHoldsTheFolderFilesByNameWithoutUnfinishedOnes) {
    testsupport::TempDirectory folder;
    MusicListRows lists(folder.path().string());
    EXPECT_EQ(lists.readLocal()->size(), 0u);

    // "b" is written before "a", so the expected order has to come from the names and not from the
    // writing.
    for (const char* name : {"b.mp3", "a.mp3", "x.temp", "temp"}) {
        FileManager::defaultManager().writeAtomically(folder / name, Bytes(3, 1));
    }
    // A subfolder is no track and must not take a row.
    std::filesystem::create_directories(folder / "album");
    lists.readLocal();
    EXPECT_EQ(localNames(lists), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(lists.localItem(1)->localMusicUrl(), folder / "b.mp3");
    EXPECT_EQ(lists.localItem(1)->musicSizeBytes(), 3);
    EXPECT_EQ(lists.localRowNamed("b.mp3"), 1);
    EXPECT_EQ(lists.localRowNamed("x.temp"), -1);
    EXPECT_EQ(lists.localItem(-1), nullptr);
    // `true` counts the local list, which has no "more" row; `false` below counts the cloud one.
    EXPECT_EQ(lists.rowCount(true), 2);

    std::filesystem::remove(folder / "a.mp3");
    // Reading again replaces the entries, so the removed file goes and b.mp3 is not listed twice.
    lists.readLocal();
    EXPECT_EQ(localNames(lists), std::vector<std::string>{"b.mp3"});
}

// A full page brings the "more" row, which offers the next page until a
// short one has come; the row stays. A restart puts the first page in place
// of the list.
TEST(MusicListRowsTest, PagesAppendAndTheMoreRowFollowsTheirSize) {
    MusicListRows lists;
    lists.takePage(cloudPageOf(MusicListRows::kPageSize, 0));
    EXPECT_TRUE(lists.hasMore());
    EXPECT_EQ(lists.rowCount(false), 21);
    EXPECT_TRUE(lists.offersMore());

    // The call also moves the start page, as the next line shows, so it belongs once before each
    // further page.
    EXPECT_EQ(lists.nextPage(), (std::pair<std::string, std::string>{"21", "40"}));
    EXPECT_EQ(lists.startPage(), "21");
    lists.takePage(cloudPageOf(5, 20));
    EXPECT_EQ(lists.cloudCount(), 25);
    // 25 songs and the "more" row, which stays although no page is offered any longer.
    EXPECT_EQ(lists.rowCount(false), 26);
    EXPECT_FALSE(lists.offersMore());
    EXPECT_EQ(lists.cloudItem(24)->contentID(), "id24");
    EXPECT_EQ(lists.cloudItem(25), nullptr);

    // Taking id3 out moves id4 from row 4 to row 3, and an unknown id changes nothing: 25 less 1
    // is 24.
    lists.removeCloud("id3");
    lists.removeCloud("gone");
    EXPECT_EQ(lists.cloudCount(), 24);
    EXPECT_EQ(lists.cloudRowWithID("id4"), 3);
    EXPECT_EQ(lists.cloudRowWithID("id3"), -1);

    lists.restartPages();
    EXPECT_EQ(lists.startPage(), "1");
    lists.takePage(cloudPageOf(2, 100));
    EXPECT_EQ(lists.cloudCount(), 2);
    // After a restart a short first page brings no "more" row, unlike the short second page above.
    EXPECT_EQ(lists.rowCount(false), 2);
    lists.clearCloud();
    EXPECT_EQ(lists.cloudCount(), 0);
}

}  // namespace
}  // namespace velora::app
