/*
 * Fills a cloud music folder and a local one, then draws the cloud list, the local list with its
 * play list open, and the player strip. Session state and both folders are prepared before the
 * list controller is created. The two lists are states of one controller, reached in order by
 * calling its handlers, while the strip is a separate view that is drawn by itself. Players live
 * in shared slots rather than in the scene, so the destructor clears them.
 */
#include "tools/screens/MusicScene.h"

#include <filesystem>
#include <fstream>

#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/media/MyMusicPlayController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/controls/UIButton.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

constexpr const char* kMusicCatalogSuffix = "00019700101000000045";
constexpr int kExpandedRow = 1;

// Stands in for the button inside a row. The handlers receive a button, and the row travels in its
// tag, offset by kTagBase: row 1 becomes kTagBase + 1.
std::shared_ptr<UIButton> taggedButton(int row) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTag(row + app::MyMusicListView::kTagBase);
    return button;
}

}  // namespace

MusicScene::MusicScene(ScreensLoopback& loopback, UIWindow& window) : loopback_(loopback), window_(window) {}

MusicScene::~MusicScene() { app::MusicPlayerSlots::stopAndClearAll(); }

bool MusicScene::writeMusic(const Writer& write) {
    auto& session = app::AppContextManagement::shareAppContextManagement();
    // An empty local play list and a cleared flag keep state from earlier use of the shared
    // session out of the pictures.
    session.setPlayLocalMusic(Array::make());
    session.setIsNatureMusic(false);
    seed();
    open();
    bool written = writeCloudList(write);
    written = writeLocalList(write) && written;
    written = writeMiniPlayer(write) && written;
    window_.setRootViewController(nullptr);
    return written;
}

// Twenty cloud songs, so that the "more" row shows, and two local files.
void MusicScene::seed() {
    auto& disk = loopback_.cloud().store();
    const std::string music = disk.systemCatalogID(kMusicCatalogSuffix);
    app::AppContextManagement::shareAppContextManagement().setMusicCatalogID(music);
    for (const char* name : {"晴天.mp3", "稻香.mp3", "Yesterday.mp3", "夜曲.mp3"}) disk.addContent(music, name, Bytes(3'400'000, 1));
    // Sixteen numbered songs join the four named ones to make the twenty. The bytes are filler,
    // about 47 million in all with the line above.
    for (int i = 0; i < 16; ++i) disk.addContent(music, "演示曲目 " + std::to_string(i + 1) + ".mp3", Bytes(2'100'000, 2));
    const std::filesystem::path local = Paths::homeDirectory() + app::MyMusicListView::kMusicFolder;
    // Only this scene's files: the pickers' scene leaves its own there.
    std::filesystem::remove_all(local);
    // The removal took the folder itself too, and a file stream does not create one, so it has to
    // be made again before the songs are written.
    std::filesystem::create_directories(local);
    for (const char* name : {"告白气球.mp3", "晴天.mp3"}) std::ofstream(local / name) << std::string(1'200'000, 'x');
}

void MusicScene::open() {
    screen_ = std::make_shared<app::MyMusicListView>();
    navigation_ = std::make_shared<UINavigationController>(screen_);
    navigation_->setNavigationBarHidden(true);
    window_.setRootViewController(navigation_);
    // The list pointer can still be null before the first reply, so it is tested before its size.
    ScreensLoopback::pumpUntil([this] { return screen_->nameMusic() && screen_->nameMusic()->size() > 0; });
    ScreensLoopback::runFor(50);
}

bool MusicScene::writeCloudList(const Writer& write) {
    // Opens the action area of the second row, since rows count from zero.
    screen_->showAcitonSheet(*taggedButton(kExpandedRow));
    ScreensLoopback::runFor(700);
    return write("music-cloud.png", *navigation_->view());
}

bool MusicScene::writeLocalList(const Writer& write) {
    auto& segments = *screen_->segmentedCtrlView();
    // The second segment switches the same controller to the local songs. This has to come before
    // the two calls below, whose rows 0 and 1 are meant to be the two local files.
    segments.touchDownAction(*segments.buttons().at(1));
    screen_->addPalyMusicList(*taggedButton(0));
    screen_->addPalyMusicList(*taggedButton(1));
    ScreensLoopback::runFor(1'600);
    screen_->showMusicList();
    ScreensLoopback::runFor(300);
    return write("music-local.png", *navigation_->view());
}

bool MusicScene::writeMiniPlayer(const Writer& write) {
    // The strip is never added to the window; its title and position are set by hand, so no song
    // has to play for the picture.
    auto strip = app::MyMusicPlayController::create(app::MyMusicPlayController::kFrame, 0);
    strip->showTimeSlider()->setMyMusicTitle("晴天.mp3");
    strip->showTimeSlider()->setCurrentValue(0.4f);
    ScreensLoopback::runFor(1'000);
    return write("mini-player.png", *strip);
}

}  // namespace velora::screens
