/*
 * Delays HTTP reply bodies while a hold is on, and lets them go on release. reply hands the server
 * a content provider that waits on the shared state before the first byte. The provider owns a
 * share of that state, so it can still finish after the HeldReplies object is gone.
 */
#include "testserver/HeldReplies.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velora::testserver {

struct HeldReplies::State {
    // How often a held reply looks whether its client is still there.
    static constexpr std::chrono::milliseconds kPoll{20};

    mutable std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    bool stopping = false;
    int waiting = 0;

    bool waitWhileHeld(const httplib::DataSink& sink) {
        std::unique_lock lock(mutex);
        ++waiting;
        while (holding && !stopping && sink.is_writable()) released.wait_for(lock, kPoll);
        --waiting;
        // False after a stop, and also when the client left during a hold.
        return !holding && !stopping;
    }
};

HeldReplies::HeldReplies() : state_(std::make_shared<State>()) {}

HeldReplies::~HeldReplies() { stop(); }

void HeldReplies::hold() {
    std::lock_guard lock(state_->mutex);
    state_->holding = true;
}

void HeldReplies::release() {
    std::lock_guard lock(state_->mutex);
    state_->holding = false;
    state_->released.notify_all();
}

void HeldReplies::stop() {
    std::lock_guard lock(state_->mutex);
    // Nothing resets this flag, so a stop is final.
    state_->stopping = true;
    state_->released.notify_all();
}

int HeldReplies::holding() const {
    std::lock_guard lock(state_->mutex);
    // The number of replies waiting now, not the hold flag.
    return state_->waiting;
}

bool HeldReplies::waitWhileHeld(const httplib::DataSink& sink) { return state_->waitWhileHeld(sink); }

void HeldReplies::reply(httplib::Response& response, std::string body, const char* contentType) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->holding) return response.set_content(body, contentType);
    }
    auto bytes = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(bytes->size(), contentType,
                                  [state = state_, bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // Only the first piece waits; later offsets are written at
                                      // once. Returning false makes the server abandon the reply.
                                      if (offset == 0 && !state->waitWhileHeld(sink)) return false;
                                      return sink.write(bytes->data() + offset, length);
                                  });
}

}  // namespace velora::testserver
