#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/uikit/NewProgressBar.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

class MyMusicListView;

// The mini player strip at the foot of the master column: the title and
// position of whatever MusicPlayerSlots plays, on a drawn bar, and one
// play/pause button. It plays nothing itself; a stream that went idle is
// started again through the music screen, which the master list reaches.
// It ticks every tenth of a second while something plays, from a start of
// either player (and a sign-out) until a tick finds nothing playing; idle,
// it wakes no one. Main thread.
class MyMusicPlayController : public UIView {
public:
    static constexpr CGRect kFrame{{0, 636}, {207, 65}};
    static constexpr CGRect kBackgroundFrame{{3, 1}, {210, 64}};
    static constexpr CGRect kButtonFrame{{10, 9.5}, {49, 49}};
    static constexpr CGRect kBarFrame{{56, 22}, {160, 21}};
    static constexpr int kButtonTag = 9527;
    static constexpr double kTickSeconds = 0.1;
    static constexpr const char* kPlayingPicture = "02_newipad.png";
    static constexpr const char* kPausedPicture = "07_ipad.png";

    // The music screen the master list holds, null while it was never opened.
    using MusicScreenSource = std::function<std::shared_ptr<MyMusicListView>()>;
    static void setMusicScreenSource(MusicScreenSource source);

    // Make it with create: the timer and the observers need the shared pointer.
    static std::shared_ptr<MyMusicPlayController> create(CGRect frame, int indexMusic);
    explicit MyMusicPlayController(CGRect frame);
    ~MyMusicPlayController() override;

    void stopMusicBtn();
    // Ticks from now on, unless ticking already, until a tick finds nothing
    // playing.
    void followPlayback();
    bool isTicking() const { return progressUpdateTimer_ != nullptr; }
    void updateProgress();
    void playbackStateChanged();
    static std::string timeFormat(int seconds);
    // No caller: the strip's own stream of `MusicUrl`, and its end.
    void createStreamer();
    void destroyStreamer();
    void removeView();
    void playMusic() {}
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 3 || orientation == 4; }

    const std::shared_ptr<NewProgressBar>& showTimeSlider() const { return showTimeSlider_; }
    const std::shared_ptr<UIButton>& stopMusicButton() const { return stopMusicBtn_; }
    const std::string& buttonPicture() const { return buttonPicture_; }

private:
    std::shared_ptr<NewProgressBar> showTimeSlider_;
    std::shared_ptr<UIButton> stopMusicBtn_;
    std::shared_ptr<UILabel> starTim_;
    std::shared_ptr<UILabel> allTim_;
    std::string musicUrl_;
    std::string buttonPicture_;
    TimerRef progressUpdateTimer_;

    void build();
    void setButtonPicture(const char* name);
    void tick();
    static bool somethingPlays();
};

}  // namespace velora::app
