/*
 * Runs the music screen and its mini player against a cloud store, a local music folder and
 * players that really decode sound. A test puts songs in place, calls open() to load the cloud
 * list, and then taps rows or calls the screen's handlers directly. The playing track lives in
 * MusicPlayerSlots and in the session, not in the screen, and that is how the list and the mini
 * player strip follow the same music. Time moves through the test driver, so notices, strips and
 * ticks need an explicit advance.
 */
#include "Classes/media/MyMusicListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/DetailListSupport.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/media/MyMusicPlayController.h"
#include "Classes/session/Common.h"
#include "Classes/session/PlayListMusicModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/system/AudioFixtures.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/graphics/ReferenceImage.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/ViewPicture.h"
#include "support/ui/VisibleAlerts.h"

namespace velora::app {
namespace {

using testsupport::AudioFixtures;
using testsupport::ClockedPump;

// The player slots and the shared manager are reached through static calls and outlive a single
// test. SetUp() therefore puts them back to a known start, and TearDown() stops what a test left
// playing.
class MyMusicListViewTest : public testsupport::TransferScreenFixture {
protected:
    std::shared_ptr<MyMusicListView> screen;
    std::shared_ptr<UINavigationController> navigation;
    std::string musicCatalog;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        // Has to be set before a player is made. The last argument replaces a value already in the
        // environment.
        setenv("VELORA_AUDIO_OUTPUT", "null", 1);
        musicCatalog = cloud->store().systemCatalogID("00019700101000000045");
        session.setMusicCatalogID(musicCatalog);
        session.setOnline(std::nullopt);
        session.setIsNatureMusic(false);
        session.setIsMusicListPlay(false);
        // An empty array and not null, because playListNames() reads the list without checking it.
        session.setPlayLocalMusic(Array::make());
        session.setPlayMusicNmae(std::nullopt);
        session.setSaveMusicName(std::nullopt);
        // Both indexes start at -1, as 0 would already name the first row.
        MusicPlayerSlots::setPlayIndex(-1);
        Common::sharedManager().setMusicPlayerIndex(-1);
    }
    void TearDown() override {
        testsupport::dismissVisibleAlerts();
        // Players stop while the screen still exists, since it is the one that takes the notice of
        // a track's end. The window then lets go of its root, and after that the last references
        // held here are dropped.
        MusicPlayerSlots::stopAndClearAll();
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        session.setPlayLocalMusic(nullptr);
        TransferScreenFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done) { return ClockedPump::until(screenDriver, done); }
    std::string musicFolder() const { return folder / "Documents/musicDir"; }
    // The default bytes are no sound. They do for listing, deleting and downloading; tests that
    // play a cloud song pass an encoded tone instead.
    std::string seedCloud(const std::string& name, Bytes bytes = Bytes(1'000, 7)) {
        return cloud->store().addContent(musicCatalog, name, std::move(bytes)).value.contentID;
    }
    void seedCloudCount(int count) {
        // Starting at 100 keeps the numbers at three digits, so "song120.mp3" is the 21st by name
        // as well as by number.
        for (int i = 0; i < count; ++i) seedCloud("song" + std::to_string(100 + i) + ".mp3");
    }
    // Makes the folder first, so a test may write a file before the screen has been opened. The
    // ten default bytes are enough for a row but not for playing.
    std::string writeLocal(const std::string& name, const Bytes& bytes = Bytes(10, 1)) {
        std::filesystem::create_directories(musicFolder());
        const std::string path = musicFolder() + "/" + name;
        FileManager::defaultManager().writeAtomically(path, bytes);
        return path;
    }
    // Writes one second of real PCM sound with ffmpeg, for the tests in which a local player has
    // to open the file.
    std::string toneLocal(const std::string& name) {
        std::filesystem::create_directories(musicFolder());
        return AudioFixtures(musicFolder()).ffmpegTone(name, 1.0, {"-c:a", "pcm_s16le"});
    }
    std::size_t listRequests() { return requestsTo("/").size(); }
    void open() {
        screen = std::make_shared<MyMusicListView>();
        navigation = std::make_shared<UINavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        screenDriver.keyWindow()->setRootViewController(navigation);
        screenDriver.settle();
        // The HUD going away marks the end of the first list request. A failed ASSERT leaves this
        // method but not the test that called it.
        ASSERT_TRUE(pump([&] { return !screen->isHUDShown(); }));
    }
    void showLocal() {
        screen->touchDownAtSegmentIndex(1);
        screenDriver.settle();
    }
    // Asks the screen as the table's data source, so the count is the current one even before the
    // table has drawn it.
    int rows() { return screen->tableViewNumberOfRowsInSection(*screen->table(), 0); }
    std::shared_ptr<MyMusicList> cell(int row) {
        // The row must be visible before the table has a cell for it; the "more" row at the end of
        // a full page is usually below the edge.
        screenDriver.scrollTableToRow(*screen->table(), NSIndexPath(row, 0));
        return std::dynamic_pointer_cast<MyMusicList>(screen->table()->cellForRowAtIndexPath(NSIndexPath(row, 0)));
    }
    void tapRow(int row) { screenDriver.tapRow(*screen->table(), NSIndexPath(row, 0)); }
    // The action buttons of a row, with the row's tag.
    static std::shared_ptr<UIButton> tagged(int row) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        // The handlers get their row from the button's tag. With the base added, row 0 differs
        // from 0, the tag a UIKit view has when none was set.
        button->setTag(row + MyMusicListView::kTagBase);
        return button;
    }
    static std::string latestAlertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        // No alert gives an empty text, so a test can wait for an alert by waiting for a text.
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
    std::vector<std::string> playListNames() {
        std::vector<std::string> names;
        const ArrayRef list = session.playLocalMusic();
        for (std::size_t i = 0; i < list->size(); ++i) names.push_back(PlayListMusicModel::entryAt(*list, i)->localMusicName());
        return names;
    }
};

// Full pages add a "more" row that asks the next 20; a short page relabels
// it and a tap on it then sends nothing.
TEST_F(MyMusicListViewTest, PagesOfTwentyAppendUntilAShortPage) {
    // 45 songs make two full pages and a short one: 20, 20 and 5.
    seedCloudCount(45);
    open();
    EXPECT_EQ(rows(), 21);
    EXPECT_EQ(cell(20)->musicName->text(), MyMusicListView::kMoreText);
    EXPECT_TRUE(cell(20)->musicSize->isHidden());

    for (const auto& [start, total] : {std::pair{"21", 40}, std::pair{"41", 45}}) {
        // The row just below the loaded songs is the "more" row: row 20 asks from 21 and brings 40
        // songs, row 40 asks from 41 and brings 45.
        tapRow(static_cast<int>(screen->nameMusic()->size()));
        const int expected = total;
        ASSERT_TRUE(pump([&] { return static_cast<int>(screen->nameMusic()->size()) == expected; }));
        EXPECT_EQ(screen->starPage(), start);
    }
    EXPECT_EQ(rows(), 46);
    EXPECT_EQ(cell(45)->musicName->text(), MyMusicListView::kAllShownText);
    // Counted after the last page has come. The settle after the tap gives a request time to show
    // up if one was sent.
    const std::size_t before = listRequests();
    tapRow(45);
    screenDriver.settle();
    EXPECT_EQ(listRequests(), before);
    // Entry 20 is the first of the second page, so finding song120 there shows that nothing was
    // lost or repeated where the pages meet.
    EXPECT_EQ(screen->nameMusic()->get(20).objectAs<ContentModel>()->contentName(), "song120.mp3");
}

TEST_F(MyMusicListViewTest, AFailedOrAnsweredReplyKeepsTheRowsAndGivesTheTouchesBack) {
    seedCloudCount(3);
    open();
    // The fault is armed after open() has had its good reply, so three rows are on the screen for
    // the failure to leave alone.
    cloud->listReplies().failNext(testserver::TransferFaults::kFaultCode);
    screen->getMusic();
    ASSERT_TRUE(pump([&] { return !latestAlertMessage().empty(); }));
    EXPECT_EQ(latestAlertMessage(), DetailListSupport::kListFailedText);
    EXPECT_EQ(rows(), 3);
    testsupport::dismissVisibleAlerts();
    // Hands the reply method a null value directly; it must end like the failed request, with the
    // same alert and the same rows.
    screen->setContentValue(nullptr, 1);
    EXPECT_EQ(latestAlertMessage(), DetailListSupport::kListFailedText);
    EXPECT_EQ(rows(), 3);
    testsupport::dismissVisibleAlerts();

    // The adapter answers a busy server itself and the screen hears of it.
    cloud->setBusyNext(1);
    screen->getMusic();
    // The touches are off as soon as the request is out. No list comes back from a busy server, so
    // giving them back cannot depend on a list arriving.
    EXPECT_FALSE(UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled());
    ASSERT_TRUE(pump([&] { return UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled(); }));
    EXPECT_FALSE(screen->isHUDShown());
    EXPECT_EQ(rows(), 3);
}

// The empty pictures of each list, the no-network one without an alert, and
// the local list that leaves out unfinished downloads.
TEST_F(MyMusicListViewTest, EmptyListsNoNetworkAndUnfinishedFiles) {
    open();
    EXPECT_FALSE(screen->noResultImage()->isHidden());
    // The picture differs by list, so its name is checked besides its being visible.
    EXPECT_EQ(screen->noResultImage()->image()->name(), "fileDefault.png");
    showLocal();
    EXPECT_EQ(screen->noResultImage()->image()->name(), "fileDefaultLoc.png");
    EXPECT_FALSE(screen->noResultImage()->isHidden());

    writeLocal("a.mp3");
    writeLocal("x.temp");
    writeLocal("temp");
    showLocal();
    // One row from three files: both the ".temp" ending and the bare name "temp" are left out.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(cell(0)->musicName->text(), "a.mp3");
    EXPECT_FALSE(screen->showMUsicList()->isHidden());

    network->setFlags(0);
    screen->touchDownAtSegmentIndex(0);
    screenDriver.settle();
    EXPECT_FALSE(screen->noNetImage()->isHidden());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The offline mark goes in before the network returns, so at no moment would both allow the
    // cloud list to load. The second block then rests on the mark alone.
    session.setOnline("0");
    network->setFlags(platform::net::kReachabilityFlagReachable);
    screen->touchDownAtSegmentIndex(0);
    EXPECT_FALSE(screen->noNetImage()->isHidden()) << "offline blocks silently too";
}

TEST_F(MyMusicListViewTest, ARowExpandsAloneAndCollapsesOnASecondToggle) {
    seedCloudCount(3);
    open();
    auto height = [&](int row) { return *screen->tableViewHeightForRowAtIndexPath(*screen->table(), NSIndexPath(row, 0)); };
    // In this test deleBtn opens and closes the strip; deleting itself goes through deleMusic().
    screenDriver.tap(*cell(1)->deleBtn);
    EXPECT_FALSE(screen->table()->isUserInteractionEnabled());
    // The table takes no touches while the strip moves, so a second tap has to wait until the
    // clock has passed 0.6 s.
    screenDriver.advance(0.6);
    EXPECT_TRUE(screen->table()->isUserInteractionEnabled());
    EXPECT_EQ(height(1), MyMusicListView::kExpandedRowHeight);
    EXPECT_EQ(height(0), MyMusicListView::kRowHeight);
    EXPECT_FALSE(cell(1)->upDownBtn->isHidden());

    // Row 1 is not tapped again: opening row 2 has to close it, and its strip button must be
    // hidden as well.
    screenDriver.tap(*cell(2)->deleBtn);
    screenDriver.advance(0.6);
    EXPECT_EQ(height(2), MyMusicListView::kExpandedRowHeight);
    EXPECT_EQ(height(1), MyMusicListView::kRowHeight);
    EXPECT_TRUE(cell(1)->upDownBtn->isHidden());

    screenDriver.tap(*cell(2)->deleBtn);
    screenDriver.advance(0.6);
    EXPECT_EQ(height(2), MyMusicListView::kRowHeight);
}

TEST_F(MyMusicListViewTest, AddingToThePlayListOnceAndTheOverlayGoes) {
    writeLocal("a.mp3");
    open();
    showLocal();
    screen->addPalyMusicList(*tagged(0));
    EXPECT_NE(screenDriver.viewWithText(MyMusicListView::kAddedText), nullptr);
    // The second call finds the file already listed. Its notice takes the place of the first at
    // once, and the play list keeps a single entry.
    screen->addPalyMusicList(*tagged(0));
    EXPECT_NE(screenDriver.viewWithText(MyMusicListView::kAlreadyListedText), nullptr);
    EXPECT_EQ(screenDriver.viewWithText(MyMusicListView::kAddedText), nullptr);
    EXPECT_EQ(playListNames(), std::vector<std::string>{"a.mp3"});
    screenDriver.advance(1.6);
    // Looked up by tag and not by text, so the overlay itself has to be gone, whatever it last
    // said.
    EXPECT_EQ(screen->view()->viewWithTag(MyMusicListView::kOverlayTag), nullptr);
}

// A confirmed delete removes the file it asked about, even when a download
// that finished meanwhile shifted the rows, and drops it from the play list.
TEST_F(MyMusicListViewTest, ALocalDeleteRemovesTheConfirmedFileAndItsPlayListEntries) {
    writeLocal("b.mp3");
    writeLocal("c.mp3");
    open();
    showLocal();
    // Puts b.mp3 on the play list first, so that the delete has an entry to drop there.
    screen->addPalyMusicList(*tagged(0));
    screen->deleMusic(*tagged(0));
    EXPECT_EQ(latestAlertMessage(), MyMusicListView::kDeleteText);
    writeLocal("a.mp3");
    // The notice makes the screen read the folder again, and the rows become a, b, c. Row 0, which
    // the button named, is now a.mp3, so the delete has to go by the file kept when the question
    // was asked and not by the row.
    NotificationCenter::defaultCenter().post(Downloader::kDownloadSingleFinishedNotification);
    screenDriver.pressAlertButton(DetailListSupport::kOkTitle);
    EXPECT_FALSE(std::filesystem::exists(musicFolder() + "/b.mp3"));
    EXPECT_TRUE(std::filesystem::exists(musicFolder() + "/a.mp3"));
    EXPECT_TRUE(playListNames().empty());
    // a.mp3 and c.mp3 are left, and the strip flag is clear, so no row stays open in the changed
    // list.
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(screen->isShowBtn());

    screen->deleMusic(*tagged(0));
    screenDriver.pressAlertButton(DetailListSupport::kCancelTitle);
    EXPECT_EQ(rows(), 2);
}

TEST_F(MyMusicListViewTest, ACloudDeleteAsksThePageAgainAndARefusalChangesNothing) {
    seedCloud("a.mp3");
    const std::string doomed = seedCloud("b.mp3");
    open();
    ASSERT_EQ(rows(), 2);
    // The order of the cloud list is not assumed; the row is found by the content id.
    const int row = screen->nameMusic()->get(0).objectAs<ContentModel>()->contentID() == doomed ? 0 : 1;
    screen->deleMusic(*tagged(row));
    screenDriver.pressAlertButton(DetailListSupport::kOkTitle);
    // The first page is asked again; its reply gives the window's touches back.
    ASSERT_TRUE(pump([&] {
        return screen->nameMusic()->size() == 1 &&
               UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled();
    }));
    EXPECT_NE(screen->nameMusic()->get(0).objectAs<ContentModel>()->contentID(), doomed);
    EXPECT_EQ(screen->starPage(), "1");

    // A refused delete is handed in as the reply itself. The remaining row must stay, and no new
    // list is waited for.
    screen->setCatalogValue(Array::make({Value("1")}), MyMusicListView::kDeleteReplyType);
    EXPECT_EQ(rows(), 1);
}

// Downloads land in the music folder under a name that cannot leave it; an
// existing file is asked about first.
TEST_F(MyMusicListViewTest, DownloadsStayInTheFolderAndAskBeforeOverwriting) {
    // Joined to the folder as it stands, ".." would name the folder above it.
    const std::string hostile = seedCloud("..");
    const std::string plain = seedCloud("song.mp3");
    open();
    // With the downloads held, the transfers are still known to the downloader when their paths
    // are looked at.
    cloud->holdDownloadsAfter(0);
    for (int row = 0; row < 2; ++row) screen->downLoad(*tagged(row));
    for (const std::string& id : {hostile, plain}) {
        auto info = downloader.downloadInfoForContentID(id);
        auto task = downloader.taskFromContentID(id);
        // A transfer may be known as an info or as a task, depending on how far it has come, so
        // the path is taken from whichever exists.
        const std::string saved = info ? info->savedPath() : (task ? task->savedPath() : "");
        EXPECT_TRUE(FileManager::isInside(musicFolder(), saved)) << saved;
    }
    cloud->releaseDownloads();

    // The file is put there after the first round, so the question is about this copy and not
    // about a download still under way.
    writeLocal("song.mp3");
    const int row = screen->nameMusic()->get(0).objectAs<ContentModel>()->contentID() == plain ? 0 : 1;
    screen->downLoad(*tagged(row));
    EXPECT_EQ(latestAlertMessage(), MyMusicListView::kOverwriteText);
}

// The upload copy is named after the file, the second and the row; the same
// row twice in one second gets the next free name, and the first copy,
// which its task may still be sending, stays as it was.
TEST_F(MyMusicListViewTest, TheUploadCopyIsNamedBySecondAndRowAndNeverReplaced) {
    open();
    const Bytes data(16, 3);
    const auto first = screen->writeToLocal(data, 5, "song.mp3");
    ASSERT_TRUE(first);
    const std::string firstName = std::filesystem::path(*first).filename().string();
    // The name is the file's own, "_", 14 digits of time, the row 5, and the suffix again.
    EXPECT_TRUE(std::regex_match(firstName, std::regex(R"(song\.mp3_\d{14}5\.mp3)")));
    const auto second = screen->writeToLocal(Bytes(16, 4), 5, "song.mp3");
    ASSERT_TRUE(second);
    // Cuts the four characters of ".mp3" and puts "_1.mp3" in their place, so the counter stands
    // before the suffix.
    EXPECT_EQ(std::filesystem::path(*second).filename().string(),
              firstName.substr(0, firstName.size() - 4) + "_1.mp3");
    // The second call wrote bytes of 4; the first copy must still hold its bytes of 3.
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(*first), data);
    // A name that climbs two folders still gets a copy, but one inside the documents folder.
    const auto hostile = screen->writeToLocal(data, 1, "../../escape");
    ASSERT_TRUE(hostile);
    EXPECT_TRUE(FileManager::isInside(folder / "Documents", *hostile)) << *hostile;
}

TEST_F(MyMusicListViewTest, TimeFormats) {
    // Minutes do not turn into hours: 6000 seconds are 100 times 60 and show as "100:00", while 69
    // is one minute and nine seconds.
    const std::vector<std::pair<int, std::string>> cases{{0, "00:00"},  {9, "00:09"},    {59, "00:59"},  {60, "01:00"},
                                                         {69, "01:09"}, {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"}};
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(MyMusicListView::timeFormat(seconds), shown) << seconds;
}

// Local playback: a tone plays with the play mark; previous and next follow
// the rule over the list and next wraps to the first file.
TEST_F(MyMusicListViewTest, LocalFilesPlayAndStepThroughTheList) {
    toneLocal("a.wav");
    toneLocal("b.wav");
    toneLocal("c.wav");
    open();
    showLocal();
    tapRow(0);
    ASSERT_TRUE(MusicPlayerSlots::localPlayer());
    EXPECT_TRUE(MusicPlayerSlots::localPlayer()->isPlaying());
    EXPECT_EQ(screen->musicName()->text(), "a.wav");
    EXPECT_FALSE(screen->beforeMusicBtn()->isEnabled());
    EXPECT_TRUE(screen->nextMusicBtn()->isEnabled());
    // The tones last one second, which is the time shown.
    EXPECT_EQ(screen->timeLabel()->text(), "00:01");
    EXPECT_FALSE(cell(0)->playIcon->isHidden());

    // Two steps lead from row 0 to row 2, the last. The button is off there, but the method called
    // directly still goes on to row 0.
    screen->nextMusic();
    screen->nextMusic();
    EXPECT_EQ(screen->musicName()->text(), "c.wav");
    EXPECT_FALSE(screen->nextMusicBtn()->isEnabled());
    screen->nextMusic();
    EXPECT_EQ(MusicPlayerSlots::playIndex(), 0);
    screen->beforeMusic();
    EXPECT_EQ(MusicPlayerSlots::playIndex(), 0) << "previous on the first row does nothing";

    // The button's picture is brought up to date by updateProgress(), so the test ticks by hand
    // after each change and does not wait for a timer.
    screen->updateProgress();
    EXPECT_EQ(screen->stopOrPlayBtn()->imageForState(UIControlStateNormal)->name(), MyMusicListView::kPlayingPicture);
    screen->playOrPuseMusic();
    screen->updateProgress();
    EXPECT_EQ(screen->stopOrPlayBtn()->imageForState(UIControlStateNormal)->name(), MyMusicListView::kPausedPicture);
}

// The play list wraps both ways, and a track's end plays the next entry.
TEST_F(MyMusicListViewTest, ThePlayListWrapsAndMovesOnAtATracksEnd) {
    toneLocal("a.wav");
    toneLocal("b.wav");
    open();
    showLocal();
    screen->addPalyMusicList(*tagged(0));
    screen->addPalyMusicList(*tagged(1));
    screen->showMusicList();
    ASSERT_TRUE(screen->playList());
    // Started from the play list, previous on entry 0 goes round to entry 1, the last. In the
    // plain folder list the same call stays on row 0, as the test above shows.
    screen->playLocalList(0);
    EXPECT_EQ(session.saveMusicName(), "a.wav");
    screen->beforeMusic();
    EXPECT_EQ(session.saveMusicName(), "b.wav");
    // The end of the track is reported by calling the player's callback, so the tone need not be
    // waited out. From b.wav, the last entry, it goes round to a.wav.
    screen->audioPlayerDidFinishPlaying(*MusicPlayerSlots::localPlayer(), true);
    EXPECT_EQ(session.saveMusicName(), "a.wav");
    EXPECT_EQ(MusicPlayerSlots::playIndex(), 0);
}

TEST_F(MyMusicListViewTest, AFileThatIsNoMusicSaysSo) {
    // 64 zero bytes make no known sound format, so opening the player fails. The user is told by
    // an alert and by the label, and the slot must not keep a half-made player.
    writeLocal("broken.mp3", Bytes(64, 0));
    open();
    showLocal();
    tapRow(0);
    EXPECT_EQ(latestAlertMessage(), MyMusicListView::kUnsupportedText);
    EXPECT_EQ(screen->loadLabel()->text(), MyMusicListView::kInitFailedText);
    EXPECT_FALSE(MusicPlayerSlots::localPlayer());
}

// A stream plays from the loopback service, stopping a local track; an
// address that is missing or not on the web does not load.
TEST_F(MyMusicListViewTest, ACloudRowStreamsAndOnlyWebAddressesLoad) {
    // This tone is made outside the music folder, so the local list holds a.wav alone and row 0
    // there is certain.
    AudioFixtures tones(folder.path());
    const std::string song = seedCloud("tone.mp3", AudioFixtures::contents(tones.ffmpegTone("tone.mp3", 3.0, {"-c:a", "libmp3lame", "-b:a", "64k"})));
    toneLocal("a.wav");
    open();
    showLocal();
    tapRow(0);
    ASSERT_TRUE(MusicPlayerSlots::localPlayer());
    screen->touchDownAtSegmentIndex(0);
    ASSERT_TRUE(pump([&] { return screen->nameMusic()->size() == 1; }));
    // Holding the data keeps the stream at its start, so the loading label can be read before
    // sound arrives. The local player must be gone by then, not just once the stream plays.
    cloud->holdDownloadsAfter(0);
    tapRow(0);
    EXPECT_FALSE(MusicPlayerSlots::localPlayer());
    EXPECT_EQ(screen->loadLabel()->text(), MyMusicListView::kLoadingMusicText);
    ASSERT_TRUE(MusicPlayerSlots::streamPlayer());
    cloud->releaseDownloads();
    ASSERT_TRUE(pump([&] { return MusicPlayerSlots::streamPlayer()->isPlaying(); }));
    screenDriver.settle();
    EXPECT_EQ(screen->loadLabel()->text(), "");
    // Despite the method's name, the session keeps the content id of the playing stream, not its
    // title.
    EXPECT_EQ(session.playMusicNmae(), song);

    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        // The address is changed in the loaded model itself, so createStreamer() meets it as if
        // the list had brought it.
        screen->nameMusic()->get(0).objectAs<ContentModel>()->setPresentURL(std::string(address));
        screen->createStreamer(0);
        EXPECT_EQ(screen->loadLabel()->text(), MyMusicListView::kLoadFailedText) << address;
    }
}

// The strip's tick follows the local player, clears after a sign-out, keeps
// its bar within its ends, and a tap on an idle stream asks the music screen.
TEST_F(MyMusicListViewTest, TheMiniPlayerFollowsThePlayerAndRestartsAnIdleStream) {
    toneLocal("a.wav");
    open();
    auto strip = MyMusicPlayController::create(MyMusicPlayController::kFrame, 0);
    // Nothing plays yet, and a tick without a player must still leave a valid picture on the
    // button.
    strip->updateProgress();
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPausedPicture);

    showLocal();
    tapRow(0);
    strip->updateProgress();
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPlayingPicture);
    EXPECT_EQ(strip->showTimeSlider()->musicName(), "a.wav");
    // The button method works both ways; as the track is playing here, it pauses it.
    strip->stopMusicBtn();
    EXPECT_FALSE(MusicPlayerSlots::localPlayer()->isPlaying());

    MusicPlayerSlots::stopAndClearAll();
    session.setIsLogoff(true);
    // With the slots empty and the sign-out marked, one tick clears the title and the bar, so no
    // name of the old session stays on show.
    strip->updateProgress();
    EXPECT_EQ(strip->showTimeSlider()->musicName(), "");
    EXPECT_EQ(strip->showTimeSlider()->currentValue(), 0);
    session.setIsLogoff(false);

    std::vector<int> asked;
    MyMusicPlayController::setMusicScreenSource([&]() -> std::shared_ptr<MyMusicListView> {
        // Notes the index at the moment of asking and gives back no screen, so the strip also has
        // to cope with a source that has none.
        asked.push_back(MusicPlayerSlots::playIndex());
        return nullptr;
    });
    session.setIsNetWorkMusicPlay(true);
    // The cloud list is empty, so 4 names no row; the value just shows that the index is in place
    // when the screen is asked for.
    MusicPlayerSlots::setPlayIndex(4);
    strip->stopMusicBtn();
    EXPECT_EQ(asked, std::vector<int>{4});
    // The source holds a reference to `asked`, a local of this test, so it has to be taken out
    // before the test ends.
    MyMusicPlayController::setMusicScreenSource(nullptr);
    session.setIsNetWorkMusicPlay(false);
}

// The strip ticks while something plays and sleeps otherwise: the tick that
// finds the pause shows it and is the last; a start of play, and a
// sign-out, wake it, the sign-out's one tick clearing the bar.
TEST_F(MyMusicListViewTest, TheMiniPlayerTicksOnlyWhileSomethingPlays) {
    std::filesystem::create_directories(musicFolder());
    // Thirty seconds of sound, so that the track cannot end by itself during the waits and put the
    // strip to sleep.
    AudioFixtures(musicFolder()).ffmpegTone("long.wav", 30.0, {"-c:a", "pcm_s16le"});
    open();
    auto strip = MyMusicPlayController::create(MyMusicPlayController::kFrame, 0);
    // Three tick lengths leave room for the tick that notices a change and for showing that no
    // more follow.
    const auto aFewTicks = [&] { screenDriver.advance(MyMusicPlayController::kTickSeconds * 3); };
    aFewTicks();
    EXPECT_FALSE(strip->isTicking()) << "nothing plays";

    showLocal();
    tapRow(0);
    EXPECT_TRUE(strip->isTicking());
    aFewTicks();
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPlayingPicture);
    // The pause does not stop the ticking at once: the next tick finds it, changes the picture and
    // then ends the series.
    strip->stopMusicBtn();
    aFewTicks();
    EXPECT_FALSE(strip->isTicking());
    EXPECT_EQ(strip->buttonPicture(), MyMusicPlayController::kPausedPicture);
    strip->stopMusicBtn();
    EXPECT_TRUE(strip->isTicking()) << "the strip's own button starts play";
    // Brings the strip back to sleep, so that the waking below can come only from the sign-out.
    strip->stopMusicBtn();
    aFewTicks();
    ASSERT_FALSE(strip->isTicking());

    session.setIsLogoff(true);
    MusicPlayerSlots::stopAndClearAll();
    // Read without moving the clock: the strip is woken at once, and the ticks that follow clear
    // the title and let it sleep again.
    EXPECT_TRUE(strip->isTicking());
    aFewTicks();
    EXPECT_EQ(strip->showTimeSlider()->musicName(), "");
    EXPECT_FALSE(strip->isTicking());
    session.setIsLogoff(false);
}

// A stream moves the strip's bar (in percent) by its progress over its
// duration less two seconds: the bar ends early.
TEST_F(MyMusicListViewTest, TheMiniPlayerBarFollowsAStreamToTwoSecondsBeforeItsEnd) {
    AudioFixtures tones(folder.path());
    // Six seconds leave about four for the bar once two are taken off, enough to read it well
    // before the end.
    seedCloud("tone.mp3", AudioFixtures::contents(tones.ffmpegTone("tone.mp3", 6.0, {"-c:a", "libmp3lame", "-b:a", "64k"})));
    open();
    auto strip = MyMusicPlayController::create(MyMusicPlayController::kFrame, 0);
    ASSERT_TRUE(pump([&] { return screen->nameMusic()->size() == 1; }));
    tapRow(0);
    const auto streamer = MusicPlayerSlots::streamPlayer();
    ASSERT_TRUE(streamer);
    // Its duration stands once the first packets have given the bit rate.
    ASSERT_TRUE(pump([&] { return streamer->isPlaying() && streamer->progress() > 0.5 && streamer->duration() > 5; }));

    EXPECT_TRUE(strip->isTicking()) << "a playing stream wakes the strip";
    strip->updateProgress();

    // One second into a six-second song the bar stands at 100 * 1 / (6 - 2) = 25 percent. The
    // tolerance of 2 covers the stream moving on between the tick and this reading.
    EXPECT_NEAR(strip->showTimeSlider()->currentValue(), 100 * streamer->progress() / (streamer->duration() - 2), 2);
}

TEST_F(MyMusicListViewTest, TheTransferListOpensOnTheMasterListsNotice) {
    open();
    NotificationCenter::defaultCenter().post("RootViewPopViewNotification");
    ASSERT_TRUE(screen->upDownloadPopover());
    // The popover existing is not enough; it also has to be on show.
    EXPECT_TRUE(screen->upDownloadPopover()->isPopoverVisible());
}

}  // namespace
}  // namespace velora::app

namespace velora::app {
namespace {

// The key states as the screen draws them: the cloud list with its "more"
// row and an expanded row; the local list with the play-list panel; the
// strip with a title.
TEST_F(MyMusicListViewTest, TheScreensMatchTheirReviewedPictures) {
    // Three named songs and 17 counted ones fill one page of 20, which brings the "more" row into
    // the list.
    for (const char* name : {"晴天.mp3", "稻香.mp3", "Yesterday.mp3"}) seedCloud(name);
    seedCloudCount(17);
    open();
    // Compared as numbers before the picture, so a moved slider is reported as a frame and not
    // just as differing pixels.
    EXPECT_EQ(screen->showTimeSlider()->frame(), MyMusicListView::kSliderFrame);
    screenDriver.tap(*cell(1)->deleBtn);
    screenDriver.advance(0.7);
    ASSERT_TRUE(screen->isShowBtn());
    testsupport::ReferenceImage::expectMatches(*ScreenSnapshot::image(),
                                               testsupport::ReferenceImage::beside("Classes/media", "music-cloud.png"), 3);

    writeLocal("晴天.mp3");
    writeLocal("告白气球.mp3");
    showLocal();
    screen->addPalyMusicList(*tagged(0));
    // Lets the "added" notice run out, so that it does not cover the panel in the picture.
    screenDriver.advance(1.6);
    screen->showMusicList();
    // The panel needs this time to slide in; its frame is checked at rest before the picture is
    // taken.
    screenDriver.advance(0.3);
    EXPECT_EQ(screen->playList()->view()->frame(), MyMusicListView::kPanelShown);
    testsupport::ReferenceImage::expectMatches(*ScreenSnapshot::image(),
                                               testsupport::ReferenceImage::beside("Classes/media", "music-local.png"), 3);

    auto strip = MyMusicPlayController::create(MyMusicPlayController::kFrame, 0);
    // Title and value are set by hand, so the picture needs no player and does not change with the
    // time played.
    strip->showTimeSlider()->setMyMusicTitle("晴天.mp3");
    strip->showTimeSlider()->setCurrentValue(0.4f);
    screenDriver.advance(1);
    EXPECT_EQ(strip->showTimeSlider()->frame(), MyMusicPlayController::kBarFrame);
    // The strip is drawn as a view by itself, apart from the screen behind it.
    testsupport::ReferenceImage::expectMatches(testsupport::ViewPicture::render(*strip),
                                               testsupport::ReferenceImage::beside("Classes/media", "mini-player.png"), 3);
}

}  // namespace
}  // namespace velora::app
