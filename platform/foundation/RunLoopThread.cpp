#include "platform/foundation/RunLoopThread.h"

#include <pthread.h>

#include <future>

namespace velora::platform {

RunLoopThread::RunLoopThread(std::string name) {
    std::promise<RunLoop*> started;
    auto loopReady = started.get_future();
    thread_ = std::thread([started = std::move(started), name = std::move(name)]() mutable {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        RunLoop& loop = RunLoop::current();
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
