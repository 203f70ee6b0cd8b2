/*
 * Runs a loop on a thread of its own; the constructor blocks on a promise until that thread hands
 * over its loop, so runLoop() works as soon as the object exists.
 */
#include "platform/foundation/RunLoopThread.h"

#include <pthread.h>

#include <future>

namespace velora::platform {

RunLoopThread::RunLoopThread(std::string name, Duration spinBeforeSleeping) {
    std::promise<RunLoop*> started;
    auto loopReady = started.get_future();
    thread_ = std::thread([started = std::move(started), name = std::move(name), spinBeforeSleeping]() mutable {
        // Linux refuses a thread name longer than 15 characters outright.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        RunLoop& loop = RunLoop::current();
        loop.setSpinBeforeSleeping(spinBeforeSleeping);
        started.set_value(&loop);
        loop.run();
    });
    loop_ = loopReady.get();
}

RunLoopThread::~RunLoopThread() {
    loop_->stop();
    thread_.join();
}

}  // namespace velora::platform
