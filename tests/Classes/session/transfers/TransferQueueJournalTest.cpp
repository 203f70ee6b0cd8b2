/*
 * Writes a journal beside an archive and checks how much of it can be read back. A journal is
 * begun with the bytes of its archive and gains one frame for each appended change. Reading takes
 * the archive bytes again and yields the changes in order, up to the first frame that is cut or
 * damaged, or none if the bytes are not those it was begun with.
 */
#include "Classes/session/transfers/TransferQueueJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Dict.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::TempDirectory;

namespace {

class TransferQueueJournalTest : public ::testing::Test {
protected:
    TempDirectory temp;
    std::string archive = temp / "13800138000.uploader";
    std::string file = archive + TransferQueueJournal::kSuffix;
    const std::string written = "the archive as written";

    static Value change(int n) { return Value(Dict::make({{"key", "counter"}, {"value", n}})); }
    std::vector<int> readBack(const std::string& archiveBytes) {
        std::vector<int> counters;
        for (const Value& read : TransferQueueJournal::read(archive, archiveBytes)) {
            counters.push_back(read.dict()->get("value").intValue());
        }
        return counters;
    }
    // Frame ends: the file's size after each of three changes.
    std::vector<std::uintmax_t> journalOfThree() {
        TransferQueueJournal journal(archive);
        // Ties the journal to these archive bytes; reading has to present the same ones.
        journal.begin(written);
        std::vector<std::uintmax_t> ends;
        for (int n = 1; n <= 3; ++n) {
            EXPECT_TRUE(journal.append(change(n)));
            // The size is taken before sync, so an append must already have reached the file when
            // it returns.
            ends.push_back(std::filesystem::file_size(file));
        }
        EXPECT_TRUE(journal.sync());
        EXPECT_EQ(journal.count(), 3u);
        return ends;
    }
};

// A crash in the middle of an append leaves a frame cut short anywhere: the
// journal then ends with the last frame written whole.
TEST_F(TransferQueueJournalTest, AFrameCutAnywhereEndsTheJournalBeforeIt) {
    const auto ends = journalOfThree();
    EXPECT_EQ(readBack(written), (std::vector<int>{1, 2, 3}));
    // Starts one byte short of the third frame's end and goes down to its beginning, where the
    // frame is gone entirely and the first two must still be read.
    for (std::uintmax_t size = ends[2] - 1; size >= ends[1]; --size) {
        std::filesystem::resize_file(file, size);
        ASSERT_EQ(readBack(written), (std::vector<int>{1, 2})) << size;
    }
}

TEST_F(TransferQueueJournalTest, ADamagedFrameEndsTheJournalThere) {
    const auto ends = journalOfThree();
    // Opening for both reading and writing keeps the existing bytes; output alone would empty the
    // file.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Three bytes before its end, the second frame is hit. The third is intact but lies behind the
    // damage, so only the first change comes back.
    bytes.seekp(static_cast<std::streamoff>(ends[1] - 3));
    bytes.put('#');
    bytes.close();
    EXPECT_EQ(readBack(written), (std::vector<int>{1}));
}

// A whole write after the journal makes it stale: it names the archive
// before, and is never applied to the new one.
TEST_F(TransferQueueJournalTest, AJournalOfAnotherArchiveIsNotApplied) {
    journalOfThree();
    EXPECT_TRUE(readBack("the archive written whole later").empty());
    // Same length, with only the last letter different, so comparing sizes would not be enough to
    // tell the archives apart.
    EXPECT_TRUE(readBack("the archive as writteN").empty());
    std::filesystem::remove(file);
    EXPECT_TRUE(readBack(written).empty());
}

TEST_F(TransferQueueJournalTest, BeginDropsTheJournalBesideTheArchive) {
    journalOfThree();
    TransferQueueJournal next(archive);
    next.begin("the next archive");
    EXPECT_FALSE(std::filesystem::exists(file)) << "made by the first change";
    ASSERT_TRUE(next.append(change(9)));
    EXPECT_EQ(readBack("the next archive"), std::vector<int>{9});
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
