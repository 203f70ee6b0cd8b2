#include "testserver/HeldReplies.h"

#include <condition_variable>
#include <mutex>

namespace velora::testserver {

struct HeldReplies::State {
    mutable std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    bool stopping = false;
    int waiting = 0;

    void waitForRelease() {
        std::unique_lock lock(mutex);
        ++waiting;
        released.wait(lock, [this] { return !holding || stopping; });
        --waiting;
    }
};

HeldReplies::HeldReplies() : state_(std::make_shared<State>()) {}

HeldReplies::~HeldReplies() {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->released.notify_all();
}

void HeldReplies::hold() {
    std::lock_guard lock(state_->mutex);
    state_->holding = true;
}

void HeldReplies::release() {
    std::lock_guard lock(state_->mutex);
    state_->holding = false;
    state_->released.notify_all();
}

int HeldReplies::holding() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiting;
}

void HeldReplies::reply(httplib::Response& response, std::string body, const char* contentType) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->holding) return response.set_content(body, contentType);
    }
    auto bytes = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(bytes->size(), contentType,
                                  [state = state_, bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) state->waitForRelease();
                                      sink.write(bytes->data() + offset, bytes->size() - offset);
                                      return true;
                                  });
}

}  // namespace velora::testserver
