// The player half of the music screen: the streamed cloud track, the local
// file and the play list, all in the process-wide MusicPlayerSlots.
#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/DetailListSupport.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/session/Common.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/Format.h"
#include "platform/media/MPVolumeView.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Starts, stops, seeks and steps through cloud, local and play-list tracks for the music screen,
// and keeps its controls in step. The players and current row sit in MusicPlayerSlots, so
// buildPlayer can pick up a track that is already going. A filled local slot marks a local file as
// the source, so createStreamer empties it through destroyStreamer before a new stream starts.
// isMusicListPlay decides which list playLocalMusic and the previous and next steps use.
// updateProgress and playbackStateChanged copy the player's state back to the controls.
constexpr double kPanelSlideSeconds = 0.15;

std::string trackText(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace

// The slider holds a percentage from 0 to 100, which fastMusic and updateProgress rely on. Its
// handler holds the screen weakly, so a touch after the screen is gone does nothing.
void MyMusicListView::buildPlayer() {
    showTimeSlider_ = std::make_shared<UISlider>(kSliderFrame);
    showTimeSlider_->setMinimumValue(0);
    showTimeSlider_->setMaximumValue(100);
    showTimeSlider_->setBackgroundColor(UIColor::clearColor());
    showTimeSlider_->setThumbImage(UIImage::imageNamed("whele.png"), UIControlStateNormal);
    if (auto track = UIImage::imageNamed("progess_ipad.png")) {
        showTimeSlider_->setMinimumTrackImage(track->stretchableImageWithLeftCapWidth(10, 0), UIControlStateNormal);
    }
    std::weak_ptr<MyMusicListView> self = weakSelf();
    showTimeSlider_->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->fastMusic();
    });
    showTimeSlider_->setHidden(true);
    view()->addSubview(showTimeSlider_);
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    const auto& player = MusicPlayerSlots::localPlayer();
    if (streamer && (streamer->isPlaying() || streamer->isPaused())) {
        playbackWatch_.watch(streamer);
        playbackWatch_.startTicks();
        if (musicName_) musicName_->setText(streamer->currentMusicName());
    } else if (player) {
        if (timeLabel_) timeLabel_->setText(timeFormat(static_cast<int>(player->duration())));
        // Sends the end-of-track call to this screen; without it audioPlayerDidFinishPlaying would
        // not run here and the play list would not move on.
        player->setDelegate(weakSelf());
        if (musicName_) musicName_->setText(trackText(app_->musicName()));
        playbackWatch_.startTicks();
    }
}

void MyMusicListView::setUpVolumeView() {
    if (!volumeSlider_) return;
    auto volume = std::make_shared<MPVolumeView>(volumeSlider_->bounds());
    volumeSlider_->addSubview(volume);
    volume->sizeToFit();
    auto track = UIImage::imageNamed("volumeTiao.png");
    for (const auto& subview : volume->subviews()) {
        auto slider = std::dynamic_pointer_cast<UISlider>(subview);
        const UIView& shown = *subview;
        if (slider && track && unqualifiedClassName(typeid(shown)) == "MPVolumeSlider") {
            slider->setMinimumTrackImage(track->stretchableImageWithLeftCapWidth(8, 0), UIControlStateNormal);
        }
    }
}

void MyMusicListView::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (streamer && streamer->isPlaying()) setPlayPicture(true);
}

void MyMusicListView::setPlayPicture(bool playing) {
    if (stopOrPlayBtn_) stopOrPlayBtn_->setImage(UIImage::imageNamed(playing ? kPlayingPicture : kPausedPicture));
}

// loadLabel_ is not among the parts, so a loading or failure message stays visible when the
// controls are hidden.
void MyMusicListView::showCurrentPlay(bool hide) {
    for (const std::shared_ptr<UIView>& part :
         std::initializer_list<std::shared_ptr<UIView>>{showTimeSlider_, musicName_, musicMaker_, stopOrPlayBtn_,
                                                        beforeMusicBtn_, nextMusicBtn_, musicImae_, playImag_,
                                                        volumeSlider_, musicBackImag_, voliceIcon_, timeLabel_}) {
        if (part) part->setHidden(hide);
    }
}

// Fewer than two tracks switch both buttons off. With 3 tracks, row 0 allows only next and row 2
// only previous. Row -1 with a count of 2 matches neither end and turns both on.
void MyMusicListView::applyButtonRule(int count, int row) {
    const bool several = count >= 2;
    if (beforeMusicBtn_) beforeMusicBtn_->setEnabled(several && row != 0);
    if (nextMusicBtn_) nextMusicBtn_->setEnabled(several && row != count - 1);
}

void MyMusicListView::showPlayBtnStatue() {
    const int row = MusicPlayerSlots::playIndex();
    if (row == -1) {
        applyButtonRule(0, row);
        return;
    }
    const auto& player = MusicPlayerSlots::localPlayer();
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (app_->isMusicListPlay()) {
        const ArrayRef list = app_->playLocalMusic();
        const int count = list ? static_cast<int>(list->size()) : 0;
        // stepPlayList wraps at both ends, so an end row must not lose a button: the pair (2, -1)
        // enables both. Middle rows leave the buttons as they are.
        if (count == 1 || row == 0 || row == count - 1) applyButtonRule(2, -1);
    } else if (player && player->isPlaying()) {
        applyButtonRule(static_cast<int>(getLocalMusic()->size()), row);
    } else if (streamer && (streamer->isPlaying() || streamer->isPaused())) {
        applyButtonRule(lists_.cloudCount(), row);
    }
}

// Minutes are not split into hours: 65 gives 01:05 and 3725 gives 62:05. Each part below 10 gets
// its leading zero here.
std::string MyMusicListView::timeFormat(int seconds) {
    if (seconds < 60) return seconds < 10 ? format("00:0%d", seconds) : format("00:%d", seconds);
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    if (minutes < 10) return rest < 10 ? format("0%d:0%d", minutes, rest) : format("0%d:%d", minutes, rest);
    return rest < 10 ? format("%d:0%d", minutes, rest) : format("%d:%d", minutes, rest);
}

void MyMusicListView::createStreamer(int row) {
    const auto item = lists_.cloudItem(row);
    // Offline, or with no such cloud row, whatever plays is stopped, but the play index keeps its
    // old value because it is set further down.
    if (!UpDownloaderCommon::isHaveNetWork() || !item) {
        showCurrentPlay(true);
        destroyStreamer();
        return;
    }
    showCurrentPlay(false);
    MusicPlayerSlots::setPlayIndex(row);
    applyButtonRule(lists_.cloudCount(), row);
    if (musicName_) musicName_->setText(trackText(item->contentName()));
    const auto address = AudioStreamPlayer::streamAddress(trackText(item->presentURL()));
    if (!address) {
        if (loadLabel_) loadLabel_->setText(kLoadFailedText);
        destroyStreamer();
        return;
    }
    if (loadLabel_) loadLabel_->setText(kLoadingMusicText);
    streamProgress_.restart();
    // Drops the local player too; left in its slot, it would make updateProgress and nextMusic
    // treat the local file as the source.
    destroyStreamer();
    app_->setPlayMusicNmae(trackText(item->contentID()));
    // destroyStreamer stops a streamer only while it plays, so one that is paused or waiting is
    // stopped here before its slot is overwritten.
    if (const auto& old = MusicPlayerSlots::streamPlayer()) old->stop();
    auto streamer = AudioStreamPlayer::initWithURL(*address);
    MusicPlayerSlots::setStreamPlayer(streamer);
    if (!streamer) return;
    streamer->setCurrentMusicName(trackText(item->contentName()));
    playbackWatch_.watch(streamer);
    playbackWatch_.startTicks();
    streamer->start();
    if (table_) table_->reloadData();
}

// Ends the ticks and whatever is playing. The local player leaves its slot, while the streamer
// stays in its own, where playOrPuseMusic can find it idle and build a new one.
void MyMusicListView::destroyStreamer() {
    playbackWatch_.stopTicks();
    if (const auto& streamer = MusicPlayerSlots::streamPlayer(); streamer && streamer->isPlaying()) streamer->stop();
    if (const auto& player = MusicPlayerSlots::localPlayer()) {
        player->stop();
        MusicPlayerSlots::setLocalPlayer(nullptr);
    }
}

void MyMusicListView::stopPlay() {
    if (const auto& streamer = MusicPlayerSlots::streamPlayer(); streamer && streamer->isPlaying()) {
        streamer->stop();
        return;
    }
    if (const auto& player = MusicPlayerSlots::localPlayer()) {
        player->stop();
        MusicPlayerSlots::setLocalPlayer(nullptr);
    }
}

// Plays a row of the play list or of the local files. The row becomes the play index before it is
// looked up, so a row without an entry returns with the index changed and nothing opened.
void MyMusicListView::playLocalMusic(int row) {
    if (loadLabel_) loadLabel_->setText(std::string());
    MusicPlayerSlots::setLocalMusicSource(true);
    MusicPlayerSlots::setPlayIndex(row);
    app_->setIsNetWorkMusicPlay(false);
    // Both buttons go on first. The play list wraps and keeps them so, while the local branch
    // narrows them again through applyButtonRule.
    if (beforeMusicBtn_) beforeMusicBtn_->setEnabled(true);
    if (nextMusicBtn_) nextMusicBtn_->setEnabled(true);
    std::string path;
    if (app_->isMusicListPlay()) {
        const ArrayRef list = app_->playLocalMusic();
        // The sign is tested before the cast, since -1 as size_t would become a huge index.
        const auto entry = list && row >= 0 ? PlayListMusicModel::entryAt(*list, static_cast<std::size_t>(row)) : nullptr;
        if (!entry) return;
        path = lists_.folder() + "/" + entry->localMusicName();
        app_->setSaveMusicName(entry->localMusicName());
        app_->setMusicName(entry->localMusicName());
        if (musicName_) musicName_->setText(entry->localMusicName());
        if (playList_ && playList_->localTable()) playList_->localTable()->reloadData();
    } else {
        const auto entry = lists_.localItem(row);
        if (!entry) return;
        path = entry->localMusicUrl();
        applyButtonRule(static_cast<int>(lists_.local()->size()), row);
        app_->setPlayMusicNmae(entry->localMusicName());
        app_->setMusicName(entry->localMusicName());
        if (musicName_) musicName_->setText(entry->localMusicName());
    }
    playLocalMusicForDown(path);
}

void MyMusicListView::playLocalMusicForDown(const std::string& path) {
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    const auto& player = MusicPlayerSlots::localPlayer();
    if ((streamer && streamer->isPlaying()) || (player && player->isPlaying())) destroyStreamer();
    showCurrentPlay(false);
    // A failed open leaves an old, paused player in its slot, so this branch calls destroyStreamer
    // to release it and stop the ticks.
    if (!openLocalPlayer(path)) {
        DetailListSupport::tell(kUnsupportedText);
        if (loadLabel_) loadLabel_->setText(kInitFailedText);
        destroyStreamer();
        return;
    }
    playbackWatch_.startTicks();
    MusicPlayerSlots::playLocal();
}

// The new player is built before the old one is touched, so a file that can't be opened changes
// nothing. The duration is cut to whole seconds: 200.9 shows as 03:20.
bool MyMusicListView::openLocalPlayer(const std::string& path) {
    auto player = AudioPlayer::initWithContentsOfURL(Url::fileURLWithPath(path));
    if (!player) return false;
    if (const auto& old = MusicPlayerSlots::localPlayer()) old->stop();
    player->setDelegate(weakSelf());
    MusicPlayerSlots::setLocalPlayer(player);
    if (timeLabel_) timeLabel_->setText(timeFormat(static_cast<int>(player->duration())));
    return true;
}

void MyMusicListView::playListRow(int row) {
    MusicPlayerSlots::setPlayIndex(row);
    playLocalMusic(row);
    MusicPlayerSlots::playLocal();
}

// The play list wraps both ways: past its end to the first entry, before
// its start (-1) to the last; an empty one switches both buttons off.
void MyMusicListView::stepPlayList(int row) {
    const ArrayRef list = app_->playLocalMusic();
    const int count = list ? static_cast<int>(list->size()) : 0;
    if (count == 0) {
        applyButtonRule(0, -1);
        return;
    }
    playListRow(row < 0 ? count - 1 : (row >= count ? 0 : row));
}

// The next or previous local-list row, wrapping to the first after the last.
void MyMusicListView::stepLocal(int step) {
    const int count = static_cast<int>(getLocalMusic()->size());
    int row = MusicPlayerSlots::playIndex() + step;
    // With 5 rows, index 4 plus 1 becomes 0. Going back from index 0 gives -1 and ends at the next
    // check, so this list wraps forwards only.
    if (row >= count) row = 0;
    if (row < 0) return;
    MusicPlayerSlots::setLocalMusicSource(true);
    playLocalMusic(row);
    MusicPlayerSlots::playLocal();
    reloadTable();
}

// Taps on the button are ignored from here on, so quick taps can't start several tracks, and
// setTableTouch is queued for kPlayLockSeconds later. Outside the play list, the first row has no
// step back.
void MyMusicListView::beforeMusic() {
    if (beforeMusicBtn_) beforeMusicBtn_->setUserInteractionEnabled(false);
    after(kPlayLockSeconds, [](MyMusicListView& screen) { screen.setTableTouch(); });
    const int row = MusicPlayerSlots::playIndex();
    if (app_->isMusicListPlay()) {
        stepPlayList(row <= 0 ? -1 : row - 1);
        return;
    }
    if (row <= 0) return;
    if (MusicPlayerSlots::localPlayer()) {
        stepLocal(-1);
    } else if (MusicPlayerSlots::streamPlayer()) {
        // A row past the end of the cloud list restarts at 0. With 3 cloud tracks, row 2 goes to
        // 1, while row 3 goes to 0.
        createStreamer(row + 1 > lists_.cloudCount() ? 0 : row - 1);
        MusicPlayerSlots::setLocalMusicSource(false);
    }
}

void MyMusicListView::nextMusic() {
    after(kPlayLockSeconds, [](MyMusicListView& screen) { screen.setTableTouch(); });
    const int row = MusicPlayerSlots::playIndex();
    if (app_->isMusicListPlay()) {
        stepPlayList(row + 1);
        return;
    }
    if (nextMusicBtn_) nextMusicBtn_->setUserInteractionEnabled(false);
    if (MusicPlayerSlots::localPlayer()) {
        stepLocal(1);
    } else if (MusicPlayerSlots::streamPlayer()) {
        MusicPlayerSlots::setLocalMusicSource(false);
        if (row + 1 >= lists_.cloudCount()) {
            // createStreamer records a row only after its network and item checks, so setting 0
            // here makes the wrap hold even when it gives up early.
            MusicPlayerSlots::setPlayIndex(0);
            createStreamer(0);
        } else {
            createStreamer(row + 1);
        }
    }
}

void MyMusicListView::playOrPuseMusic() {
    const auto& player = MusicPlayerSlots::localPlayer();
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (app_->isMusicListPlay()) {
        if (player) {
            if (player->isPlaying()) {
                player->pause();
            } else {
                MusicPlayerSlots::playLocal();
            }
        }
        if (playList_ && playList_->localTable()) playList_->localTable()->reloadData();
        return;
    }
    // A streamer is used only while the local slot is empty. An idle one is replaced by a new
    // stream for the current index; a paused one continues through start.
    if (streamer && !player) {
        if (streamer->isPlaying()) {
            streamer->pause();
        } else if (streamer->isIdle()) {
            createStreamer(MusicPlayerSlots::playIndex());
        } else {
            streamer->start();
        }
    } else if (player) {
        if (player->isPlaying()) {
            player->pause();
        } else {
            MusicPlayerSlots::playLocal();
        }
    }
    reloadTable();
}

// Turns the slider's percentage into seconds: 25 on a track of 240 seconds seeks to 60. A playing
// or paused streamer is served before the local player.
void MyMusicListView::fastMusic() {
    const float fraction = showTimeSlider_->value() / 100;
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (streamer && (streamer->isPlaying() || streamer->isPaused())) {
        streamer->seekToTime(fraction * streamer->duration());
    } else if (const auto& player = MusicPlayerSlots::localPlayer()) {
        player->setCurrentTime(fraction * player->duration());
    }
}

// A filled local slot, even with its player paused, ends the work early, so a streamer left in the
// other slot can't move the slider too.
void MyMusicListView::updateProgress() {
    const auto& player = MusicPlayerSlots::localPlayer();
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (player) {
        if (player->isPlaying()) {
            showTimeSlider_->setEnabled(true);
            const double duration = player->duration();
            if (duration > 0) showTimeSlider_->setValue(static_cast<float>(player->currentTime() * 100 / duration));
            setPlayPicture(true);
        } else {
            if (musicName_) musicName_->setText(trackText(app_->musicName()));
            setPlayPicture(false);
        }
        return;
    }
    if (!streamer) return;
    if (streamer->isPlaying()) {
        // With a bit rate of 0, or a duration of a second or less, the slider and total time keep
        // their values.
        if (streamer->bitRate() == 0) return;
        setPlayPicture(true);
        const double duration = streamer->duration();
        if (duration <= 1) return;
        if (streamProgress_.tickPlaying(duration, streamer->progress()) && timeLabel_) {
            timeLabel_->setText(timeFormat(static_cast<int>(streamProgress_.duration())));
        }
        showTimeSlider_->setEnabled(true);
        showTimeSlider_->setValue(streamProgress_.percent());
        return;
    }
    if (streamer->isPaused()) {
        setPlayPicture(false);
    } else if (const auto estimate = streamProgress_.tickStalled(showTimeSlider_->value())) {
        showTimeSlider_->setValue(*estimate);
    }
}

void MyMusicListView::playbackStateChanged() {
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    // Cloud and local tracks share the index, so one beyond the cloud rows can't belong to a
    // stream. With 3 cloud tracks, index 3 returns here.
    if (!streamer || MusicPlayerSlots::playIndex() + 1 > lists_.cloudCount()) return;
    if (streamer->isPaused()) {
        setPlayPicture(false);
    } else if (streamer->isWaiting()) {
        showCurrentPlay(false);
    } else if (streamer->isPlaying()) {
        if (loadLabel_) loadLabel_->setText(std::string());
        setPlayPicture(true);
        if (table_) table_->reloadData();
    } else if (streamer->isIdle()) {
        const auto& player = MusicPlayerSlots::localPlayer();
        // A local track that has taken over now drives the slider and picture, so a streamer going
        // idle must not reset them.
        if (player && player->isPlaying()) return;
        if (loadLabel_) loadLabel_->setText(std::string());
        showTimeSlider_->setValue(0);
        setPlayPicture(false);
    }
}

// Only the play list moves on by itself, and since stepPlayList wraps, it repeats from the first
// entry. Skipping an empty list here leaves the buttons as they are.
void MyMusicListView::audioPlayerDidFinishPlaying(AudioPlayer&, bool) {
    showTimeSlider_->setValue(0);
    if (!app_->isMusicListPlay()) return;
    const ArrayRef list = app_->playLocalMusic();
    if (list && !list->empty()) stepPlayList(MusicPlayerSlots::playIndex() + 1);
}

// ----- the play-list panel -----

void MyMusicListView::showMusicList() {
    // The panel is built anew on each call from the current list; without this removal the old
    // views would pile up.
    if (playList_) playList_->view()->removeFromSuperview();
    playList_ = std::make_shared<PlayLocalMusicList>(app_->playLocalMusic());
    playList_->view()->setFrame(kPanelHidden);
    view()->addSubview(playList_->view());
    playList_->setMusicList_delegate(weakSelf());
    std::weak_ptr<UIView> panel = playList_->view();
    UIView::animateWithDuration(kPanelSlideSeconds, 0, UIViewAnimationOptionCurveEaseInOut, [panel] {
        if (auto shown = panel.lock()) shown->setFrame(kPanelShown);
    });
}

// Slides the panel out but keeps it in playList_ and in the view tree, so playLocalMusic can still
// reload its table; showMusicList removes it later.
void MyMusicListView::hidListView() {
    if (!playList_) return;
    std::weak_ptr<UIView> panel = playList_->view();
    UIView::animateWithDuration(kPanelSlideSeconds, 0, UIViewAnimationOptionCurveEaseInOut, [panel] {
        if (auto hidden = panel.lock()) hidden->setFrame(kPanelHidden);
    });
}

void MyMusicListView::playLocalList(int row) {
    // Must come before playLocalMusic, which reads this flag to choose between play list and local
    // files.
    app_->setIsMusicListPlay(true);
    MusicPlayerSlots::setPlayIndex(row);
    playLocalMusic(row);
    reloadTable();
}

}  // namespace velora::app
