#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a contacts screen gives a sync engine as its delegate. The engine
// holds its delegate strongly and calls it from its own threads; this holds
// the screen weakly and hands every callback to the main thread without
// waiting. Of the progress reported within one turn of the main loop only the
// latest reaches the screen. Once detached (main thread), nothing more does,
// not even what was already on its way: a run whose end the screen has seen
// is heard no more. Make it with std::make_shared.
class SyncDelegateForwarder : public SyncNetworkEngineDelegate,
                              public std::enable_shared_from_this<SyncDelegateForwarder> {
public:
    explicit SyncDelegateForwarder(std::weak_ptr<SyncNetworkEngineDelegate> target) : target_(std::move(target)) {}

    void detach() { detached_ = true; }

    void synContactSucess(const std::string& result) override;
    void synContactFail(std::int32_t code, const std::string& errorMsg) override;
    void synProgress(float progress) override;
    void synProgressText(const std::string& text) override;

private:
    std::weak_ptr<SyncNetworkEngineDelegate> target_;
    std::atomic<bool> detached_{false};
    std::mutex progressMutex_;
    std::optional<float> pendingProgress_;

    template <class Call>
    void onMain(Call call);
};

}  // namespace velora::app
