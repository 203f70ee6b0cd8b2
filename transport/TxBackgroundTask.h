#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "transport/TxUserInterfaceHooks.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The background execution time a request asks for while it runs, when its
// shouldContinueWhenAppEntersBackground is on and the device multitasks:
// begun when the request's work begins (once, also over redirects), ended on
// the main thread when the request finishes; should the time run out first,
// the task ends there and the request is cancelled. Asked of the application
// through its hooks (TxUserInterfaceHooks). Owned by one request; any thread.
class TxBackgroundTask {
public:
    bool shouldContinue() const { return shouldContinue_; }
    void setShouldContinue(bool shouldContinue) { shouldContinue_ = shouldContinue; }
    using Identifier = TxUserInterfaceHooks::BackgroundTaskIdentifier;
    static constexpr Identifier kInvalid = TxUserInterfaceHooks::kInvalidBackgroundTask;

    // The task held now, or kInvalid.
    Identifier identifier() const { return *identifier_; }

    // `cancelRequest` runs on the main thread if the time runs out.
    void begin(std::function<void()> cancelRequest);
    void endOnMainThread();

private:
    using SharedIdentifier = std::shared_ptr<std::atomic<Identifier>>;

    std::atomic<bool> shouldContinue_{false};
    // Shared with the expiration handler, which may run after the request is gone.
    SharedIdentifier identifier_ = std::make_shared<std::atomic<Identifier>>(kInvalid);

    bool applies() const;
    static void end(const SharedIdentifier& identifier);
};

}  // namespace velora::transport
