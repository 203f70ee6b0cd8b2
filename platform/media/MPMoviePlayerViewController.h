#pragma once

#include <memory>

#include "platform/foundation/Url.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"

namespace velora::platform::media {

// The platform's full-screen movie screen: a black view with a bar holding a
// "Done" button, over its moviePlayer. Playback starts when the screen has
// appeared. When its player's playback finishes (ended, failed, or "Done",
// which stops it), the screen dismisses itself, animated, as it hears the
// player's MPMoviePlayerPlaybackDidFinishNotification.
// Owned like any view controller (std::shared_ptr); main thread only.
class MPMoviePlayerViewController : public UIViewController {
public:
    static constexpr const char* kDoneButtonTitle = "Done";
    static constexpr CGFloat kControlBarHeight = 44;

    explicit MPMoviePlayerViewController(Url contentURL);
    ~MPMoviePlayerViewController() override;

    const std::shared_ptr<MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    std::shared_ptr<UIButton> doneButton();

    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<MoviePlayerController> moviePlayer_;
    std::shared_ptr<UIButton> doneButton_;
};

// The platform's addition to every view controller: presents the movie
// screen full screen over `host`, fading it in; its playback starts when it
// has appeared.
void presentMoviePlayerViewControllerAnimated(UIViewController& host,
                                              const std::shared_ptr<MPMoviePlayerViewController>& player);

}  // namespace velora::platform::media
