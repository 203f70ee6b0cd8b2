/*
 * Plays a GIF by putting one decoded frame after another into the view's layer. initWithFrame
 * opens the file and calls play only if there are frames, so showNextFrame can rely on gif_ being
 * set and count_ being above zero. The repeating timer then drives showNextFrame until the view
 * leaves its superview.
 */
#include "Classes/uikit/GifView.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::unique_ptr<GifSource> GifView::openSource(const std::string& filePath) {
    const auto bytes = FileManager::defaultManager().contentsAtPath(filePath);
    if (!bytes) return nullptr;
    return GifSource::open(*bytes);
}

UIImageRef GifView::gifFirstFrame(const std::string& filePath) {
    auto source = openSource(filePath);
    auto frame = source ? source->imageAtIndex(0) : std::nullopt;
    return frame ? std::make_shared<UIImage>(*frame) : nullptr;
}

GifView::GifView(CGRect frame) : UIView(frame) {}

std::shared_ptr<GifView> GifView::initWithFrame(CGRect frame, const std::string& filePath) {
    auto view = std::make_shared<GifView>(frame);
    view->gif_ = openSource(filePath);
    view->count_ = view->gif_ ? view->gif_->count() : 0;
    if (view->count_ > 0) view->play();
    return view;
}

void GifView::play() {
    // The closure owns the view while the view owns the timer, a cycle that removeFromSuperview
    // has to break. shared_from_this also means the view must already be held by a shared pointer.
    timer_ = RunLoop::current().addTimer(seconds(kFrameSeconds), true,
                                         [self = std::static_pointer_cast<GifView>(shared_from_this())](Timer&) {
                                             self->showNextFrame();
                                         });
    // The timer first fires after a full interval, so frame 0 is shown by hand.
    showNextFrame();
}

void GifView::showNextFrame() {
    const auto image = gif_->imageAtIndex(index_ % count_);
    // A frame that cannot be decoded leaves the layer empty for its turn, and playing goes on with
    // the next.
    layer().setContents(image ? std::make_shared<UIImage>(*image) : nullptr);
    index_ = index_ + 1 == count_ ? 0 : index_ + 1;
}

void GifView::removeFromSuperview() {
    // Adding the view to a superview first takes it from the one it may not
    // have yet: only leaving a superview stops the frames.
    if (superview()) {
        if (timer_) timer_->invalidate();
        // Nothing calls play again, so a view added back later keeps showing its last frame.
        timer_.reset();
    }
    UIView::removeFromSuperview();
}

}  // namespace velora::app
