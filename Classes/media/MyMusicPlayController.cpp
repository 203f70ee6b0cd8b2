/*
 * Shows a strip with a progress bar and one play or pause button for the track that
 * MusicPlayerSlots holds, local or streamed. Taps act on the player in the slot, and a stream that
 * has ended is started again through the music screen handed in by setMusicScreenSource. Changes
 * of stream state or playback start a timer that refreshes the bar, and the timer ends itself on
 * the first tick that finds nothing playing. A strip must come from create, since build needs a
 * shared owner.
 */
#include "Classes/media/MyMusicPlayController.h"

#include <algorithm>

#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/media/MusicPlayerSlots.h"
#include "Classes/media/MyMusicListView.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Built on first use, so it is ready however early setMusicScreenSource is called. One source
// serves all strips.
MyMusicPlayController::MusicScreenSource& musicScreenSource() {
    static MyMusicPlayController::MusicScreenSource source;
    return source;
}

// The bar's fraction, kept within the bar.
float clampedFraction(double fraction) { return static_cast<float>(std::clamp(fraction, 0.0, 1.0)); }

}  // namespace

void MyMusicPlayController::setMusicScreenSource(MusicScreenSource source) { musicScreenSource() = std::move(source); }

MyMusicPlayController::MyMusicPlayController(CGRect frame) : UIView(frame) {}

// build calls shared_from_this, which works only once a shared_ptr owns the strip, so it can't run
// in the constructor. The int is not used.
std::shared_ptr<MyMusicPlayController> MyMusicPlayController::create(CGRect frame, int) {
    auto strip = std::make_shared<MyMusicPlayController>(frame);
    strip->build();
    return strip;
}

MyMusicPlayController::~MyMusicPlayController() {
    if (progressUpdateTimer_) progressUpdateTimer_->invalidate();
    // The observers capture a bare this, so they must be gone before the strip is; the timer's
    // callback holds it weakly.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MyMusicPlayController::build() {
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("101_ipad.png"));
    background->setFrame(kBackgroundFrame);
    addSubview(background);
    stopMusicBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    stopMusicBtn_->setFrame(kButtonFrame);
    setButtonPicture(kPausedPicture);
    stopMusicBtn_->setTag(kButtonTag);
    std::weak_ptr<MyMusicPlayController> self = std::static_pointer_cast<MyMusicPlayController>(shared_from_this());
    stopMusicBtn_->addTarget(self, [self](UIControl&) {
        if (auto strip = self.lock()) strip->stopMusicBtn();
    });
    showTimeSlider_ = NewProgressBar::create(kBarFrame);
    showTimeSlider_->setMaxValue(100);
    showTimeSlider_->setMinValue(0);
    showTimeSlider_->setProgressRemainingColor(UIColor::clearColor());
    showTimeSlider_->setProgressColor(UIColor::colorWithPatternImage(UIImage::imageNamed("10_ipad.png")));
    showTimeSlider_->setLineColor(UIColor::clearColor());
    showTimeSlider_->setCurrentValue(0);
    showTimeSlider_->setIsFinsh(false);
    // The streamer slot is empty at start-up, so every streamer is heard.
    NotificationCenter::defaultCenter().addObserver(this, AudioStreamPlayer::kStatusChangedNotification,
                                                    MusicPlayerSlots::streamPlayer().get(),
                                                    [this](const Notification&) { playbackStateChanged(); });
    NotificationCenter::defaultCenter().addObserver(this, MusicPlayerSlots::kPlaybackChangedNotification, nullptr,
                                                    [this](const Notification&) { followPlayback(); });
    // A track may already be playing when the strip is built; if not, the first tick ends the
    // timer again.
    followPlayback();
    addSubview(showTimeSlider_);
    addSubview(stopMusicBtn_);
}

void MyMusicPlayController::followPlayback() {
    // Keeps to one timer, as several notifications can arrive for the same track.
    if (progressUpdateTimer_) return;
    std::weak_ptr<MyMusicPlayController> self = std::static_pointer_cast<MyMusicPlayController>(shared_from_this());
    progressUpdateTimer_ = RunLoop::main().addTimer(seconds(kTickSeconds), true, [self](Timer&) {
        if (auto strip = self.lock()) strip->tick();
    });
}

// The tick that finds nothing playing shows so and is the last.
void MyMusicPlayController::tick() {
    updateProgress();
    if (somethingPlays()) return;
    progressUpdateTimer_->invalidate();
    // followPlayback takes a non-null pointer for a running timer, so without the reset it would
    // never start another.
    progressUpdateTimer_.reset();
}

bool MyMusicPlayController::somethingPlays() {
    const auto& player = MusicPlayerSlots::localPlayer();
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    // A waiting stream counts as playing, so the timer lives through buffering. A pause lets it
    // end, and the stream's next playing state starts it again.
    return (player && player->isPlaying()) || (streamer && (streamer->isPlaying() || streamer->isWaiting()));
}

void MyMusicPlayController::setButtonPicture(const char* name) {
    buttonPicture_ = name;
    stopMusicBtn_->setBackgroundImage(UIImage::imageNamed(name));
}

void MyMusicPlayController::stopMusicBtn() {
    const auto& player = MusicPlayerSlots::localPlayer();
    // The flag, not the slots, picks the source; playLocalMusic in the music screen clears it.
    if (AppContextManagement::shareAppContextManagement().isNetWorkMusicPlay()) {
        const auto& streamer = MusicPlayerSlots::streamPlayer();
        if (streamer && streamer->isPlaying()) {
            streamer->pause();
        } else if (streamer && streamer->isPaused()) {
            streamer->start();
        } else if (const auto& source = musicScreenSource()) {
            // Reached when there is no streamer or it neither plays nor is paused. Without a
            // source, or when the source returns no screen, the tap does nothing.
            if (auto screen = source()) screen->createStreamer(MusicPlayerSlots::playIndex());
        }
        return;
    }
    if (!player) return;
    if (player->isPlaying()) {
        player->pause();
    } else {
        MusicPlayerSlots::playLocal();
    }
}

void MyMusicPlayController::updateProgress() {
    auto& app = AppContextManagement::shareAppContextManagement();
    const auto& player = MusicPlayerSlots::localPlayer();
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (player) {
        if (player->isPlaying()) {
            const double duration = player->duration();
            // 60 of 240 seconds gives 0.25; a duration of 0 gives an empty bar instead of a
            // division by zero.
            showTimeSlider_->setCurrentValue(duration > 0 ? clampedFraction(player->currentTime() / duration) : 0);
            showTimeSlider_->setMyMusicTitle(app.musicName().value_or(std::string()));
            setButtonPicture(kPlayingPicture);
        } else {
            setButtonPicture(kPausedPicture);
        }
        return;
    }
    if (streamer && streamer->isPlaying()) {
        if (streamer->bitRate() == 0) return;
        // The bar ends two seconds early; a stream that short shows nothing.
        const double duration = streamer->duration();
        // For a stream of 62 seconds the divisor is 60, so 30 seconds give 0.5 and 61 are clamped
        // to 1.
        if (duration > 0) showTimeSlider_->setCurrentValue(duration > 2 ? clampedFraction(streamer->progress() / (duration - 2)) : 0);
        return;
    }
    // With no local player and no playing stream, only a log-off clears the bar here, so a paused
    // stream keeps its position and title.
    if (app.isLogoff()) {
        showTimeSlider_->setCurrentValue(0);
        showTimeSlider_->setMyMusicTitle(std::string());
        setButtonPicture(kPausedPicture);
    }
}

void MyMusicPlayController::playbackStateChanged() {
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (!streamer) return;
    if (streamer->isPaused()) {
        setButtonPicture(kPausedPicture);
    } else if (streamer->isWaiting()) {
        showTimeSlider_->setMyMusicTitle(streamer->currentMusicName());
        // The timer may have ended during a pause, so the new state starts it again.
        followPlayback();
    } else if (streamer->isPlaying()) {
        setButtonPicture(kPlayingPicture);
        if (allTim_) allTim_->setText(timeFormat(static_cast<int>(streamer->duration())));
        followPlayback();
    } else if (streamer->isIdle()) {
        showTimeSlider_->setCurrentValue(0);
        setButtonPicture(kPausedPicture);
    }
}

std::string MyMusicPlayController::timeFormat(int seconds) { return MyMusicListView::timeFormat(seconds); }

// The old streamer is gone even if musicUrl_ yields no address. The new one is put in the slot and
// observed, but not started here.
void MyMusicPlayController::createStreamer() {
    destroyStreamer();
    if (MusicPlayerSlots::streamPlayer()) return;
    const auto url = AudioStreamPlayer::streamAddress(musicUrl_);
    if (!url) return;
    auto streamer = AudioStreamPlayer::initWithURL(*url);
    MusicPlayerSlots::setStreamPlayer(streamer);
    if (!streamer) return;
    NotificationCenter::defaultCenter().addObserver(this, AudioStreamPlayer::kStatusChangedNotification, streamer.get(),
                                                    [this](const Notification&) { playbackStateChanged(); });
}

void MyMusicPlayController::destroyStreamer() {
    const auto& streamer = MusicPlayerSlots::streamPlayer();
    if (!streamer) return;
    // Comes before the stop, so stopping doesn't call playbackStateChanged. The removal goes by
    // name and so also ends the status observer that build added.
    NotificationCenter::defaultCenter().removeObserver(this, AudioStreamPlayer::kStatusChangedNotification);
    streamer->stop();
    MusicPlayerSlots::setStreamPlayer(nullptr);
}

void MyMusicPlayController::removeView() { removeFromSuperview(); }

}  // namespace velora::app
