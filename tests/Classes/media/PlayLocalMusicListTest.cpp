/*
 * Drives the play list panel through a test window and checks its table cells against a
 * three-track list, the session singleton and the shared player slots. The fixture fills the list
 * and resets the shared state; each test then calls showPanel and taps through the driver. Results
 * come back as a shorter list, new session values or calls noted by the recording delegate.
 * Session or player state that the cells depend on is set before showPanel, or followed by
 * reloadData.
 */
#include "Classes/media/PlayLocalMusicList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Classes/media/MyMusicList.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/Common.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/ResourceBundle.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/system/TempDirectory.h"

using namespace velora::app;
using velora::testsupport::AudioFixtures;
using velora::testsupport::ScreenDriver;
using velora::testsupport::TempDirectory;

namespace {

// Notes the panel's calls instead of acting on them: a count of hide requests, and the rows asked
// for in call order.
class RecordingMusicScreen : public MusicList_delegate {
public:
    void hidListView() override { ++hidden; }
    void playLocalList(int row) override { played.push_back(row); }
    int hidden = 0;
    std::vector<int> played;
};

class PlayLocalMusicListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 1 replaces a value already in the environment, and this runs before a test
        // makes a player.
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        Paths::setDataDirectory(data.path().string());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        std::filesystem::create_directories(musicFolder());
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            paths.push_back(fixtures.ffmpegTone(name, 1.0, {"-c:a", "pcm_s16le"}));
            auto model = std::make_shared<PlayListMusicModel>();
            model->setLocalMusicName(name);
            model->setLocalMusicUrl(paths.back());
            // The size is set by hand, not read from the tone: 1536 / 1024 = 1.5, which the cells
            // show as 1.5KB.
            model->setMusicSize(Value(std::int64_t{1536}));
            playList->push(Value(model));
        }
        session.setPlayLocalMusic(playList);
        session.setSaveMusicName(std::nullopt);
        // These singletons outlive a test, so a row left by an earlier one is put back to -1,
        // meaning no row.
        Common::sharedManager().setMusicPlayerIndex(-1);
        MusicPlayerSlots::setPlayIndex(-1);
    }
    void TearDown() override {
        // The slots and the session outlive the fixture, so they let go of players and list here,
        // before the fixture's own members are destroyed.
        MusicPlayerSlots::stopAndClearAll();
        session.setPlayLocalMusic(nullptr);
    }

    std::string musicFolder() const { return (data.path() / "Documents" / "musicDir").string(); }

    // The panel works on the same array as the session, so a deletion made by a tap can be read
    // back from playList.
    void showPanel() {
        panel = std::make_shared<PlayLocalMusicList>(playList);
        panel->setMusicList_delegate(screen);
        driver.keyWindow()->setRootViewController(panel);
        driver.settle();
        ASSERT_NE(panel->localTable(), nullptr);
    }
    // Looks the cell up afresh on each call, because a deletion or reload can change which cell
    // serves a row. The result is null if the cell is of another type.
    std::shared_ptr<MyMusicList> row(int r) {
        return std::dynamic_pointer_cast<MyMusicList>(panel->localTable()->cellForRowAtIndexPath(NSIndexPath(r, 0)));
    }

    ScreenDriver driver;
    TempDirectory data;
    // Must stay declared after data: musicFolder() reads data.path() while this member is being
    // initialised.
    AudioFixtures fixtures{musicFolder()};
    std::vector<std::string> paths;
    ArrayRef playList = Array::make();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    std::shared_ptr<RecordingMusicScreen> screen = std::make_shared<RecordingMusicScreen>();
    std::shared_ptr<PlayLocalMusicList> panel;
};

TEST_F(PlayLocalMusicListTest, ShowsEachEntryWithItsNameAndSizeUnderItsTitle) {
    showPanel();
    EXPECT_EQ(panel->myToobar()->topItem()->title(), "播放列表");
    EXPECT_EQ(panel->fileUrl(), Paths::homeDirectory() + "/Documents/musicDir");
    ASSERT_EQ(panel->localTable()->numberOfRowsInSection(0), 3);
    for (int r = 0; r < 3; ++r) {
        const auto cell = row(r);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame().size.height, PlayLocalMusicList::kRowHeight);
        EXPECT_EQ(cell->musicName->text(), PlayListMusicModel::entryAt(*playList, r)->localMusicName());
        EXPECT_EQ(cell->musicSize->text(), "1.5KB");
        // The tag holds the row plus 1000, so row 2 carries 1002.
        EXPECT_EQ(cell->deleBtn->tag(), r + 1000);
        EXPECT_FALSE(cell->deleBtn->isHidden());
        EXPECT_TRUE(cell->deleBtn->isEnabled());
        EXPECT_TRUE(cell->playIcon->isHidden());
        EXPECT_TRUE(cell->upDownBtn->isHidden());
    }
    panel->hidMusicList();
    EXPECT_EQ(screen->hidden, 1);
}

TEST_F(PlayLocalMusicListTest, DeletingAnEntryKeepsItsFile) {
    showPanel();
    driver.tap(*row(1)->deleBtn);
    EXPECT_EQ(panel->showBtn(), 1);
    ASSERT_EQ(playList->size(), 2u);
    EXPECT_EQ(PlayListMusicModel::entryAt(*playList, 1)->localMusicName(), "three.wav");
    EXPECT_EQ(panel->localTable()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(std::filesystem::exists(paths[1]));
    // three.wav has moved up from row 2 to row 1, so this tap must remove the entry now at that
    // index, taking the list from 2 to 1.
    driver.tap(*row(1)->deleBtn);
    EXPECT_EQ(playList->size(), 1u) << "the reused row deletes its own entry";
}

TEST_F(PlayLocalMusicListTest, TheRowTheLocalPlayerPlaysIsMarkedAndCannotBeDeleted) {
    auto player = AudioPlayer::initWithContentsOfURL(Url::fileURLWithPath(paths[2]));
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    // The mark depends on both the playing local player and the saved name, so both are in place
    // before the cells are built.
    MusicPlayerSlots::setLocalPlayer(player);
    session.setSaveMusicName("three.wav");
    showPanel();
    const auto playing = row(2);
    EXPECT_FALSE(playing->playIcon->isHidden());
    EXPECT_FALSE(playing->deleBtn->isEnabled());
    // Both indexes were -1 after SetUp; showing the panel is what moves them to the playing row.
    EXPECT_EQ(Common::sharedManager().musicPlayerIndex(), 2);
    EXPECT_EQ(MusicPlayerSlots::playIndex(), 2);
    EXPECT_TRUE(row(0)->deleBtn->isEnabled());

    // Marked only while it was started from the play list.
    session.setSaveMusicName(std::nullopt);
    // The player is left playing, so the cleared name alone takes the mark away and enables
    // deletion again.
    panel->localTable()->reloadData();
    EXPECT_TRUE(row(2)->playIcon->isHidden());
    EXPECT_TRUE(row(2)->deleBtn->isEnabled());
}

TEST_F(PlayLocalMusicListTest, SelectingARowAsksTheScreenToPlayIt) {
    showPanel();
    // Filled first so that the empty value checked below proves the selection cleared it.
    session.setPlayMusicNmae("cloud-id");
    driver.tapRow(*panel->localTable(), NSIndexPath(1, 0));
    EXPECT_EQ(screen->played, (std::vector<int>{1}));
    EXPECT_EQ(session.saveMusicName(), "two.wav");
    EXPECT_EQ(session.playMusicNmae(), "");
    EXPECT_EQ(Common::sharedManager().musicPlayerIndex(), 1);
    EXPECT_FALSE(row(1)->playIcon->isHidden());

    driver.tapRow(*panel->localTable(), NSIndexPath(0, 0));
    EXPECT_TRUE(row(1)->playIcon->isHidden()) << "the earlier mark goes";
    EXPECT_FALSE(row(0)->playIcon->isHidden());
    EXPECT_EQ(screen->played, (std::vector<int>{1, 0}));
}

}  // namespace
