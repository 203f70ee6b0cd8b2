#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/graphics/GifSource.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// An animated GIF: every frame shows for 0.5 s whatever the file declares,
// from creation (frame 0 at once) round and round until removeFromSuperview
// takes it out of a superview, which stops the frame timer. The timer holds
// the view until then. A file that cannot be read or has no frames shows
// nothing and starts no timer.
// Main thread only.
class GifView : public UIView {
public:
    static constexpr double kFrameSeconds = 0.5;

    // Frame 0 of the file; null when there is none.
    static UIImageRef gifFirstFrame(const std::string& filePath);
    // Make it with initWithFrame: the timer needs the view's shared pointer.
    static std::shared_ptr<GifView> initWithFrame(CGRect frame, const std::string& filePath);
    explicit GifView(CGRect frame);

    std::size_t count() const { return count_; }
    std::size_t index() const { return index_; }
    const TimerRef& timer() const { return timer_; }

    void removeFromSuperview() override;

private:
    std::unique_ptr<GifSource> gif_;
    std::size_t index_ = 0;
    std::size_t count_ = 0;
    TimerRef timer_;

    static std::unique_ptr<GifSource> openSource(const std::string& filePath);
    void play();
    void showNextFrame();
};

}  // namespace velora::app
