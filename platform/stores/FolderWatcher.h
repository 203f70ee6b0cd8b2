#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// Watches a folder and its immediate subfolders (inotify) and calls
// `changed` on the main run loop, once per batch of events, after entries
// that `relevant` accepts (by name) or subfolders appear, change or vanish.
// Made and destroyed on any thread; the watch itself is served by the main
// run loop, and `changed` is not called once the watcher has gone.
class FolderWatcher {
public:
    using Relevant = std::function<bool(std::string_view name)>;

    FolderWatcher(std::string folder, Relevant relevant, std::function<void()> changed);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // False when inotify is not available; the watcher then never calls.
    bool watching() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velora::platform::stores
