/*
 * Posts stream events to a run loop and hands them to the delegate, with one bit per event marking
 * those still queued. Each posted task holds only a weak reference to the liveness token.
 */
#include "platform/net/Stream.h"

#include "platform/net/Namespace.h"

namespace velora::platform::net {

void Stream::scheduleInRunLoop(RunLoop& loop, const std::string& mode) {
    loop_ = &loop;
    mode_ = mode;
    signalCurrentState();
}

void Stream::removeFromRunLoop(RunLoop& loop, const std::string& mode) {
    if (loop_ != &loop || mode_ != mode) return;
    loop_ = nullptr;
    dropWaitingEvents();
}

void Stream::dropWaitingEvents() {
    // Replacing the token expires the references in queued tasks, which then do nothing.
    liveness_ = std::make_shared<Stream*>(this);
    waitingEvents_ = StreamEventNone;
}

bool Stream::signal(StreamEvent event) {
    if (!loop_) return false;
    if (waitingEvents_ & event) return true;
    waitingEvents_ |= event;
    std::weak_ptr<Stream*> alive = liveness_;
    loop_->post(
        [alive, event] {
            if (auto stream = alive.lock()) (*stream)->deliver(event);
        },
        {mode_});
    return true;
}

void Stream::deliver(StreamEvent event) {
    // Cleared first, so the delegate can signal the same event again from its handler.
    waitingEvents_ &= ~event;
    if (auto delegate = delegate_.lock()) delegate->handleEvent(*this, event);
}

}  // namespace velora::platform::net
