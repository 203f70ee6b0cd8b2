#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>

#include "transport/TxUserInterfaceHooks.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Stands in for the application object below the view layer: installed as
// the transport's hooks, it holds the background tasks the transport asks
// for and shows the network activity indicator as a flag. Uninstalls itself
// when it goes. Any thread.
class RecordingApplication {
public:
    RecordingApplication();
    ~RecordingApplication();
    RecordingApplication(const RecordingApplication&) = delete;
    RecordingApplication& operator=(const RecordingApplication&) = delete;

    bool isNetworkActivityIndicatorVisible() const { return indicatorVisible_; }
    std::size_t outstandingBackgroundTaskCount() const;
    // The time of every held task runs out: each handler runs on the main thread.
    void expireBackgroundTasks();

private:
    using Identifier = transport::TxUserInterfaceHooks::BackgroundTaskIdentifier;

    mutable std::mutex lock_;
    std::map<Identifier, std::function<void()>> tasks_;
    Identifier lastTask_ = transport::TxUserInterfaceHooks::kInvalidBackgroundTask;
    std::atomic<bool> indicatorVisible_{false};
};

}  // namespace velora::testsupport
