/*
 * Watches a folder and its direct subfolders through one inotify descriptor and calls back on the
 * main run loop when something relevant changes. The constructor sets the watches at once and then
 * has the main loop register the descriptor; readEvents drains it and folds a burst of events into
 * one callback. The state is shared, so work still queued on the loop can outlive the watcher.
 */
#include "platform/stores/FolderWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "platform/foundation/RunLoop.h"

namespace velora::platform::stores {

namespace {

constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

struct FolderWatcher::State {
    std::string folder;
    Relevant relevant;
    std::function<void()> changed;
    int fd = -1;
    int root = -1;
    std::atomic<int> source{0};
    std::atomic<bool> stopped{false};

    // inotify does not look below a watched folder, so each subfolder needs a watch of its own.
    void watchSubfolder(const std::string& name) {
        inotify_add_watch(fd, (std::filesystem::path(folder) / name).c_str(), kFolderEvents);
    }

    // On the main run loop.
    void readEvents() {
        alignas(inotify_event) char buffer[16 * 1024];
        bool relevantChange = false;
        while (true) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue ends the loop here instead of
            // holding up the main loop.
            if (got <= 0) break;
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // A record is followed by len bytes of name, so both are stepped over to reach the
                // next one.
                at += sizeof(inotify_event) + event->len;
                std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
                bool folderEvent = (event->mask & IN_ISDIR) != 0;
                // Only for folders directly in the root, since watchSubfolder joins the name to
                // the root's path.
                if (folderEvent && event->wd == root && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                    watchSubfolder(std::string(name));
                // An overflow means that events were lost, so it counts as a change. Folders whose
                // names start with a dot do not count by themselves.
                if ((event->mask & IN_Q_OVERFLOW) || (folderEvent && !name.empty() && name.front() != '.') ||
                    (!name.empty() && relevant(name)))
                    relevantChange = true;
            }
        }
        if (relevantChange && !stopped) changed();
    }
};

FolderWatcher::FolderWatcher(std::string folder, Relevant relevant, std::function<void()> changed)
    : state_(std::make_shared<State>()) {
    state_->folder = std::move(folder);
    state_->relevant = std::move(relevant);
    state_->changed = std::move(changed);
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) return;
    // The root is watched before it is listed, so a subfolder made in between shows up in the
    // listing or as an event.
    state_->root = inotify_add_watch(state_->fd, state_->folder.c_str(), kFolderEvents);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(state_->folder, ignored)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory(ignored) && name.front() != '.') state_->watchSubfolder(name);
    }
    // The loop holds only weak pointers, so its registration does not keep the state alive.
    std::weak_ptr<State> weak = state_;
    performOnMain([weak] {
        auto state = weak.lock();
        if (!state || state->stopped) return;
        state->source = RunLoop::main().watch(state->fd, POLLIN, [weak](short) {
            if (auto alive = weak.lock()) alive->readEvents();
        });
    });
}

FolderWatcher::~FolderWatcher() {
    // Set first, so that a registration still waiting gives up and readEvents no longer calls
    // back.
    state_->stopped = true;
    std::shared_ptr<State> state = state_;
    // The loop may be serving the descriptor: let it go there, then close it.
    performOnMain([state] {
        // Unwatched before closing, because the system may give the same descriptor number to
        // another file at once.
        if (state->source) RunLoop::main().unwatch(state->source);
        if (state->fd >= 0) ::close(state->fd);
    });
}

bool FolderWatcher::watching() const { return state_->fd >= 0 && state_->root >= 0; }

}  // namespace velora::platform::stores
