#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;

// What the transport asks of the application object and the screen, which
// stand above it: background execution time, the network activity indicator
// and the credentials form. The application installs them at launch; while
// one is unset no background time is asked for, no indicator shows and no
// form is offered (the request fails as one without credentials). Any thread.
class TxUserInterfaceHooks {
public:
    using BackgroundTaskIdentifier = std::uint64_t;
    static constexpr BackgroundTaskIdentifier kInvalidBackgroundTask = 0;

    struct Hooks {
        // Never answers kInvalidBackgroundTask; the handler runs on the main
        // thread if the time runs out before the task is ended.
        std::function<BackgroundTaskIdentifier(std::function<void()> expiration)> beginBackgroundTask;
        std::function<void(BackgroundTaskIdentifier)> endBackgroundTask;
        std::function<void(bool visible)> setNetworkActivityIndicatorVisible;
        // Main thread: the form for a request challenged without credentials.
        std::function<void(const std::shared_ptr<TxHTTPRequest>&)> presentAuthenticationDialog;
    };

    TxUserInterfaceHooks() = delete;

    static void install(Hooks hooks);
    // A copy of what is installed now.
    static Hooks installed();
};

}  // namespace velora::transport
