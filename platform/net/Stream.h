#pragma once

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/net/StreamDelegate.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// What the file streams share: a delegate (not owned) that hears their
// events on the run loop they are scheduled on, in one mode. Each event is
// posted to that loop and delivered on a later pass, in the order signalled;
// an event already waiting is not queued twice. Events wait only while the
// stream is scheduled and open: removing it from its loop or closing it drops
// those still waiting. Unscheduled, the stream is an ordinary blocking one.
// Single-threaded: the scheduling loop's thread.
class Stream {
public:
    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setDelegate(std::weak_ptr<StreamDelegate> delegate) { delegate_ = std::move(delegate); }
    void scheduleInRunLoop(RunLoop& loop, const std::string& mode = RunLoop::kDefaultMode);
    void removeFromRunLoop(RunLoop& loop, const std::string& mode = RunLoop::kDefaultMode);

protected:
    // True when the event now waits for delivery; false when unscheduled.
    bool signal(StreamEvent event);
    // Drops the events still waiting.
    void dropWaitingEvents();
    // What to signal once scheduled, for a stream already open.
    virtual void signalCurrentState() {}

private:
    // Points at the stream while its waiting events may be delivered.
    using Liveness = std::shared_ptr<Stream*>;

    std::weak_ptr<StreamDelegate> delegate_;
    RunLoop* loop_ = nullptr;
    std::string mode_;
    Liveness liveness_ = std::make_shared<Stream*>(this);
    int waitingEvents_ = StreamEventNone;

    void deliver(StreamEvent event);
};

}  // namespace velora::platform::net
