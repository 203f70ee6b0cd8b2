#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controllers/UIViewController.h"

namespace velora::platform::media {

// The platform's full-screen movie screen: its moviePlayer's view on black,
// under a bar holding done and play/pause (titled as PlatformTitles say),
// the elapsed time, a position slider (dragging it seeks) and the time
// remaining, brought up to date every kRefreshInterval of the clock while
// the screen shows. Playback starts when the screen has appeared. When its
// player's playback finishes (ended, failed, or done, which stops it), the
// screen dismisses itself, animated, as it hears the player's
// MPMoviePlayerPlaybackDidFinishNotification.
// Owned like any view controller (std::shared_ptr); main thread only.
class MPMoviePlayerViewController : public UIViewController {
public:
    static constexpr CGFloat kControlBarHeight = 44;
    static constexpr double kRefreshInterval = 0.25;

    explicit MPMoviePlayerViewController(Url contentURL);
    ~MPMoviePlayerViewController() override;

    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    std::shared_ptr<UIButton> doneButton();
    std::shared_ptr<UIButton> playPauseButton();
    std::shared_ptr<UISlider> positionSlider();
    std::shared_ptr<UILabel> elapsedLabel();
    std::shared_ptr<UILabel> remainingLabel();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // "m:ss" of whole seconds; negative times get a leading "-".
    static std::string formatTime(double seconds);

private:
    std::shared_ptr<MoviePlayerController> moviePlayer_;
    std::shared_ptr<UIButton> doneButton_;
    std::shared_ptr<UIButton> playPauseButton_;
    std::shared_ptr<UISlider> positionSlider_;
    std::shared_ptr<UILabel> elapsedLabel_;
    std::shared_ptr<UILabel> remainingLabel_;
    TimerRef refreshTimer_;

    std::shared_ptr<UIView> makeBar(CGFloat width);
    std::shared_ptr<UIButton> barButton(CGRect frame, const std::string& title);
    static std::shared_ptr<UILabel> timeLabel(CGRect frame, UITextAlignment alignment);
    void togglePlayback();
    void refreshBar();
};

// The platform's addition to every view controller: presents the movie
// screen full screen over `host`, fading it in; its playback starts when it
// has appeared.
void presentMoviePlayerViewControllerAnimated(UIViewController& host,
                                              const std::shared_ptr<MPMoviePlayerViewController>& player);

}  // namespace velora::platform::media
