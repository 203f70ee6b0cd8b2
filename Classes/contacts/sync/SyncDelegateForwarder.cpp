/*
 * Moves delegate callbacks from the engine's threads to the main loop, where the detached flag and
 * the weak target are checked just before each call.
 */
#include "Classes/contacts/sync/SyncDelegateForwarder.h"

#include "platform/foundation/RunLoop.h"

namespace velora::app {

template <class Call>
void SyncDelegateForwarder::onMain(Call call) {
    // The task owns the forwarder and copies of the arguments, as the caller's references may be
    // gone when it runs.
    RunLoop::main().post([self = shared_from_this(), call = std::move(call)] {
        if (self->detached_) return;
        if (auto target = self->target_.lock()) call(*target);
    });
}

void SyncDelegateForwarder::synContactSucess(const std::string& result) {
    onMain([result](SyncNetworkEngineDelegate& target) { target.synContactSucess(result); });
}

void SyncDelegateForwarder::synContactFail(std::int32_t code, const std::string& errorMsg) {
    onMain([code, errorMsg](SyncNetworkEngineDelegate& target) { target.synContactFail(code, errorMsg); });
}

void SyncDelegateForwarder::synProgressText(const std::string& text) {
    onMain([text](SyncNetworkEngineDelegate& target) { target.synProgressText(text); });
}

// One post carries whatever progress came last before it runs.
void SyncDelegateForwarder::synProgress(float progress) {
    {
        std::lock_guard lock(progressMutex_);
        const bool posted = pendingProgress_.has_value();
        pendingProgress_ = progress;
        // Reports of 0.1, 0.2 and 0.3 before the task runs cause one post, which delivers 0.3.
        if (posted) return;
    }
    RunLoop::main().post([self = shared_from_this()] {
        std::optional<float> latest;
        {
            std::lock_guard lock(self->progressMutex_);
            // Emptying the slot lets the next report post again. The screen is called after the
            // lock is released, so it may report progress itself without a deadlock.
            latest.swap(self->pendingProgress_);
        }
        if (self->detached_ || !latest) return;
        if (auto target = self->target_.lock()) target->synProgress(*latest);
    });
}

}  // namespace velora::app
