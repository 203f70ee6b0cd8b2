/*
 * Checks the entry model of the local music list and the list file that Common saves and reads.
 * The plain tests work on entries in memory; the fixture tests point the data directory at a
 * TempDirectory, put a list file there and read it back through getLocalMusicList. That file is
 * the only link between a writing child process and the reading parent. Damaged content has to
 * read as an empty list, while a save cut short by a kill has to leave one round's complete list.
 */
#include "Classes/session/PlayListMusicModel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Classes/session/Common.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Paths.h"
#include "support/system/ForkedChild.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::ForkedChild;
using velora::testsupport::KilledWriter;
using velora::testsupport::TempDirectory;

namespace {

// The size is a Value rather than a number so that a test can also store text in it. The address
// is derived from the name, which lets the tests tell a match on one from a match on the other.
std::shared_ptr<PlayListMusicModel> entry(const std::string& name, Value size = Value(std::int64_t{1024})) {
    auto model = std::make_shared<PlayListMusicModel>();
    model->setLocalMusicName(name);
    model->setLocalMusicUrl("/music/" + name);
    model->setMusicSize(std::move(size));
    model->setMusicUpdateTime("20260101120000");
    return model;
}

ArrayRef listOf(const std::vector<std::string>& names) {
    ArrayRef list = Array::make();
    for (const std::string& name : names) list->push(Value(entry(name)));
    return list;
}

// The result of entryAt is dereferenced unchecked, so the list may hold nothing but
// PlayListMusicModel entries.
std::vector<std::string> namesOf(const ArrayRef& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) names.push_back(PlayListMusicModel::entryAt(*list, i)->localMusicName());
    return names;
}

// An entry written field by field, for archives a current model never writes.
class ForgedEntry : public Archivable {
public:
    explicit ForgedEntry(Dict fields) : fields_(std::move(fields)) {}
    // Borrows the model's class name, so reading the archive rebuilds a PlayListMusicModel from
    // these fields.
    std::string archiveClassName() const override { return PlayListMusicModel::kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        // A key left out of the Dict is absent from the archive, and a value of the wrong type is
        // written as it is.
        for (const auto& [key, value] : fields_) coder.encodeObject(value, key);
    }

private:
    Dict fields_;
};

class PlayListMusicModelTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so data already has its folder. The shared
    // manager is also obtained before the directory is set, so the list's path must be worked out
    // at each save or read, not once when the manager is made.
    PlayListMusicModelTest() { Paths::setDataDirectory(data.path().string()); }

    std::string listFile() const { return Paths::documentsDirectory() + "/" + Common::kMusicListFile; }
    // Goes round saveLocalMusicList and archives whatever root it gets under the same file and
    // key, so a test can store shapes that a save of real entries would not give.
    void writeList(const Value& root) { KeyedArchiver::archiveRootObject(root, listFile(), Common::kMusicListKey); }

    TempDirectory data;
    Common& common = Common::sharedManager();
};

TEST(PlayListMusicModelTables, IsEixtModeComparesFileNamesOnly) {
    const ArrayRef list = listOf({"a.mp3", "b.mp3"});
    // The entry "a.mp3" has the address "/music/a.mp3", so the false for that text shows that
    // addresses are not searched; "A.mp3" shows that case counts.
    const struct {
        std::string name;
        bool found;
    } cases[] = {{"a.mp3", true}, {"b.mp3", true}, {"A.mp3", false}, {"/music/a.mp3", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(PlayListMusicModel::isEixtMode(*list, c.name), c.found) << c.name;
    EXPECT_FALSE(PlayListMusicModel::isEixtMode(*Array::make(), "a.mp3"));
}

TEST(PlayListMusicModelTables, SizeIsA64BitCountFromANumberOrText) {
    // 5,000,000,000 is above 4,294,967,296, so a count cut to 32 bits would give 705,032,704
    // instead. Text must be a number from end to end: "12abc" gives 0, not 12.
    const struct {
        Value size;
        std::int64_t bytes;
    } cases[] = {{Value(std::int64_t{5'000'000'000}), 5'000'000'000}, {Value("123456"), 123456},
                 {Value("5000000000"), 5'000'000'000}, {Value("abc"), 0}, {Value("12abc"), 0}, {Value(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(entry("x", c.size)->musicSizeBytes(), c.bytes) << c.size.stringValue();
}

TEST_F(PlayListMusicModelTest, ThreeEntriesSavedByOneProcessReadBackInOrderByAnother) {
    const int status = ForkedChild::run(
        [] {
            Common::sharedManager().saveLocalMusicList(listOf({"c.mp3", "a.mp3", "b.mp3"}));
            // Leaves without running destructors; a normal return would let the child's copy of
            // the fixture clean up the folder the parent still has to read.
            _exit(0);
        },
        [] { return false; }, [&] { return !std::filesystem::exists(listFile()); });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const ArrayRef read = common.getLocalMusicList();
    // The names are deliberately unsorted, so a list that was sorted on the way would fail here.
    EXPECT_EQ(namesOf(read), (std::vector<std::string>{"c.mp3", "a.mp3", "b.mp3"}));
    const auto first = PlayListMusicModel::entryAt(*read, 0);
    EXPECT_EQ(first->localMusicUrl(), "/music/c.mp3");
    EXPECT_EQ(first->musicSizeBytes(), 1024);
    EXPECT_EQ(first->musicUpdateTime(), "20260101120000");

    common.saveLocalMusicList(Array::make());
    EXPECT_TRUE(common.getLocalMusicList()->empty());
}

TEST_F(PlayListMusicModelTest, EntriesWithMissingKeysReadWithEmptyTexts) {
    // Only the name is archived. The entry still has to stay in the list, with the missing texts
    // read as "" and the missing size as 0 bytes.
    writeList(Value(Array::make({Value(std::make_shared<ForgedEntry>(Dict({{"MUSICNAME", Value("only.mp3")}})))})));
    const ArrayRef read = common.getLocalMusicList();
    ASSERT_EQ(read->size(), 1u);
    const auto only = PlayListMusicModel::entryAt(*read, 0);
    EXPECT_EQ(only->localMusicName(), "only.mp3");
    EXPECT_EQ(only->localMusicUrl(), "");
    EXPECT_EQ(only->musicUpdateTime(), "");
    EXPECT_EQ(only->musicSizeBytes(), 0);
}

TEST_F(PlayListMusicModelTest, DamagedFilesReadAsAnEmptyList) {
    common.saveLocalMusicList(listOf({"a.mp3", "b.mp3"}));
    // The intact bytes are held in memory because the first damage writes half of them back after
    // the file has been truncated.
    const auto whole = velora::platform::FileManager::defaultManager().contentsAtPath(listFile());
    ASSERT_TRUE(whole);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(29);
    std::string noise(600, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // In order: half a file, noise, a text as root, a list holding a text, a number as name and a
    // list as size. The last four are well-formed archives with wrong content. Each one replaces
    // the whole file, so nothing needs restoring in between.
    const std::vector<std::function<void()>> damages = {
        [&] { std::ofstream(listFile(), std::ios::binary).write(reinterpret_cast<const char*>(whole->data()), whole->size() / 2); },
        [&] { std::ofstream(listFile(), std::ios::binary) << noise; },
        [&] { writeList(Value("not a list")); },
        [&] { writeList(Value(Array::make({"a.mp3"}))); },
        [&] { writeList(Value(Array::make({Value(std::make_shared<ForgedEntry>(Dict({{"MUSICNAME", Value(std::int64_t{7})}})))}))); },
        [&] { writeList(Value(Array::make({Value(std::make_shared<ForgedEntry>(Dict({{"MUSCISIZELOCAL", Value(Array::make())}})))}))); },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        damages[i]();
        EXPECT_TRUE(common.getLocalMusicList()->empty()) << "damage " << i;
    }
}

// The list's names in one round: round r saves r % 4 + 1 entries named after it.
std::vector<std::string> namesOfRound(int round) {
    std::vector<std::string> names;
    // The bound is inclusive: round 6 has 6 % 4 = 2 and so gives "6-0.mp3", "6-1.mp3" and
    // "6-2.mp3". Neighbouring rounds differ in length as well as in names, so a mixture of two
    // saves cannot pass for one.
    for (int i = 0; i <= round % 4; ++i) names.push_back(std::to_string(round) + "-" + std::to_string(i) + ".mp3");
    return names;
}

TEST_F(PlayListMusicModelTest, AKilledSaveLeavesTheOldListOrTheNewOneInOrder) {
    // Gives the first kill an old list to fall back on, so an empty result can never be excused by
    // a save that had not finished yet.
    common.saveLocalMusicList(listOf(namesOfRound(0)));
    for (int kill = 0; kill < 20; ++kill) {
        KilledWriter::killWhileWriting(
            [](int round) { Common::sharedManager().saveLocalMusicList(listOf(namesOfRound(round))); },
            std::chrono::milliseconds(30));
        const std::vector<std::string> names = namesOf(common.getLocalMusicList());
        ASSERT_FALSE(names.empty()) << "never lost";
        // stoi stops at the dash, so "6-0.mp3" gives 6. The expected list is then rebuilt from
        // that round, since the parent does not know which save the kill interrupted.
        const int round = std::stoi(names.front());
        EXPECT_EQ(names, namesOfRound(round));
        EXPECT_FALSE(std::filesystem::exists(listFile() + ".damaged"));
    }
}

}  // namespace
