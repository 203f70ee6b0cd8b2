#pragma once

#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace velora::platform {

// A thread that serves its own run loop until destroyed.
class RunLoopThread {
public:
    // `spinBeforeSleeping`: see RunLoop::setSpinBeforeSleeping.
    explicit RunLoopThread(std::string name, Duration spinBeforeSleeping = Duration::zero());
    ~RunLoopThread();
    RunLoop& runLoop() { return *loop_; }
    std::thread::id id() const { return thread_.get_id(); }

private:
    RunLoop* loop_ = nullptr;
    std::thread thread_;
};

}  // namespace velora::platform
