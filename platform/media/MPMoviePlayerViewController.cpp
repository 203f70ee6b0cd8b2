/*
 * Builds a movie screen around one player and keeps its control bar in step with it. The controls
 * act on the player, and refreshBar copies the player's state back into the bar, on a repeating
 * timer and right after a toggle or seek. Done merely stops the player; the screen closes when the
 * player's finish notification arrives, so every kind of finish takes the same path. The timer
 * starts when the screen has appeared and stops when it is about to go.
 */
#include "platform/media/MPMoviePlayerViewController.h"

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PlatformTitles.h"
#include "platform/ui/UIScreen.h"

namespace velora::platform::media {

namespace {

constexpr CGFloat kButtonWidth = 64;
constexpr CGFloat kTimeWidth = 56;
constexpr CGFloat kGap = 8;

}  // namespace

MPMoviePlayerViewController::MPMoviePlayerViewController(Url contentURL)
    : moviePlayer_(std::make_shared<MoviePlayerController>(std::move(contentURL))) {
    // Naming the player as the sender keeps the finish of another movie from closing this screen.
    NotificationCenter::defaultCenter().addObserver(
        this, MoviePlayerController::kPlaybackDidFinishNotification, moviePlayer_.get(), [this](const Notification&) {
            // The lock keeps the screen alive while it dismisses itself, and does nothing if its
            // last owner has already let go.
            if (auto self = weak_from_this().lock()) self->dismissViewControllerAnimated(true);
        });
}

MPMoviePlayerViewController::~MPMoviePlayerViewController() {
    // The observer is registered under the plain `this` pointer, so it has to go before the object
    // does.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (refreshTimer_) refreshTimer_->invalidate();
}

// The controls do not exist until loadView has run, so this getter and the four below call view()
// first, which loads the screen on first use; without it they could return null.
std::shared_ptr<UIButton> MPMoviePlayerViewController::doneButton() {
    view();
    return doneButton_;
}

std::shared_ptr<UIButton> MPMoviePlayerViewController::playPauseButton() {
    view();
    return playPauseButton_;
}

std::shared_ptr<UISlider> MPMoviePlayerViewController::positionSlider() {
    view();
    return positionSlider_;
}

std::shared_ptr<UILabel> MPMoviePlayerViewController::elapsedLabel() {
    view();
    return elapsedLabel_;
}

std::shared_ptr<UILabel> MPMoviePlayerViewController::remainingLabel() {
    view();
    return remainingLabel_;
}

void MPMoviePlayerViewController::loadView() {
    const CGRect frame = UIScreen::mainScreen().applicationFrame();
    auto view = std::make_shared<UIView>(frame);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::blackColor());
    const auto& movie = moviePlayer_->view();
    movie->setFrame({{0, 0}, frame.size});
    movie->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(movie);
    // Added after the movie so that the bar lies on top of it.
    view->addSubview(makeBar(frame.size.width));
    setView(std::move(view));
    // Has to follow makeBar, as refreshBar uses the controls without checking for null.
    refreshBar();
}

// Lays the controls out from both ends and gives the slider what is left. At a width of 320, done
// starts at 8, play/pause at 80, elapsed at 152, the slider at 216 and remaining at 256, which
// leaves the slider 32 wide.
std::shared_ptr<UIView> MPMoviePlayerViewController::makeBar(CGFloat width) {
    auto bar = std::make_shared<UIView>(CGRect{{0, 0}, {width, kControlBarHeight}});
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    doneButton_ = barButton({{kGap, 7}, {kButtonWidth, 30}}, platformTitle(PlatformTitle::Done));
    // The target is a weak reference: the screen owns the button, so a strong one would make a
    // cycle that keeps both alive.
    doneButton_->addTarget(weak_from_this(), [this](UIControl&) { moviePlayer_->stop(); });
    playPauseButton_ = barButton({{2 * kGap + kButtonWidth, 7}, {kButtonWidth, 30}}, platformTitle(PlatformTitle::Pause));
    playPauseButton_->addTarget(weak_from_this(), [this](UIControl&) { togglePlayback(); });

    const CGFloat elapsedX = 3 * kGap + 2 * kButtonWidth;
    elapsedLabel_ = timeLabel({{elapsedX, 7}, {kTimeWidth, 30}}, UITextAlignment::Right);
    remainingLabel_ = timeLabel({{width - kGap - kTimeWidth, 7}, {kTimeWidth, 30}}, UITextAlignment::Left);
    // When the bar changes width this label stays at the right edge, while the slider takes up the
    // difference.
    remainingLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    const CGFloat sliderX = elapsedX + kTimeWidth + kGap;
    positionSlider_ = std::make_shared<UISlider>(
        CGRect{{sliderX, 7}, {width - sliderX - 2 * kGap - kTimeWidth, 30}});
    positionSlider_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The slider reports its value once the drag ends, so a drag makes one seek instead of a
    // stream of them.
    positionSlider_->setContinuous(false);
    positionSlider_->addTarget(
        weak_from_this(),
        [this](UIControl&) {
            moviePlayer_->setCurrentPlaybackTime(positionSlider_->value());
            refreshBar();
        },
        UIControlEventValueChanged);
    for (const auto& part : std::initializer_list<std::shared_ptr<UIView>>{
             doneButton_, playPauseButton_, elapsedLabel_, positionSlider_, remainingLabel_}) {
        bar->addSubview(part);
    }
    return bar;
}

std::shared_ptr<UIButton> MPMoviePlayerViewController::barButton(CGRect frame, const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonType::RoundedRect);
    button->setFrame(frame);
    button->setTitle(title);
    return button;
}

std::shared_ptr<UILabel> MPMoviePlayerViewController::timeLabel(CGRect frame, UITextAlignment alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextAlignment(alignment);
    return label;
}

// Every state other than playing, paused or stopped alike, leads to play.
void MPMoviePlayerViewController::togglePlayback() {
    if (moviePlayer_->playbackState() == MoviePlayerController::kPlaybackStatePlaying) {
        moviePlayer_->pause();
    } else {
        moviePlayer_->play();
    }
    refreshBar();
}

void MPMoviePlayerViewController::refreshBar() {
    const double duration = moviePlayer_->duration();
    const double elapsed = moviePlayer_->currentPlaybackTime();
    const bool playing = moviePlayer_->playbackState() == MoviePlayerController::kPlaybackStatePlaying;
    playPauseButton_->setTitle(platformTitle(playing ? PlatformTitle::Pause : PlatformTitle::Play));
    elapsedLabel_->setText(formatTime(elapsed));
    // Negated so that formatTime writes the minus sign: 30.5 of 90 seconds played shows "-0:59".
    // The max keeps the rest at zero when the elapsed time passes the duration.
    remainingLabel_->setText(formatTime(-std::max(0.0, duration - elapsed)));
    // The range is set before the value, because a slider clamps its value to its range.
    positionSlider_->setMaximumValue(static_cast<float>(duration));
    // While a finger holds the thumb, the timer must not pull it back to the playing position.
    if (!positionSlider_->isTracking()) positionSlider_->setValue(static_cast<float>(elapsed));
}

std::string MPMoviePlayerViewController::formatTime(double seconds) {
    const long whole = std::lround(std::floor(std::abs(seconds)));
    const long rest = whole % 60;
    return std::string(seconds < 0 && whole > 0 ? "-" : "") + std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") +
           std::to_string(rest);
}

void MPMoviePlayerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    moviePlayer_->play();
    // The screen can appear more than once; stopping the old timer leaves a single one running.
    if (refreshTimer_) refreshTimer_->invalidate();
    // The timer's action holds the screen weakly, or the run loop would keep it alive for as long
    // as the timer repeats.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    refreshTimer_ = RunLoop::main().addTimer(seconds(kRefreshInterval), true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<MPMoviePlayerViewController>(weak.lock())) self->refreshBar();
    });
    refreshBar();
}

// Stops the refreshing but not the playback; viewDidAppear makes a new timer if the screen comes
// back.
void MPMoviePlayerViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (refreshTimer_) refreshTimer_->invalidate();
}

void presentMoviePlayerViewControllerAnimated(UIViewController& host,
                                              const std::shared_ptr<MPMoviePlayerViewController>& player) {
    player->setModalTransitionStyle(UIModalTransitionStyle::CrossDissolve);
    host.presentViewController(player, true);
}

}  // namespace velora::platform::media
