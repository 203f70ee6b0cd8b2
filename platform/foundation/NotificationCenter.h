#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"

namespace velora::platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    DictRef userInfo;
};

// Named notifications. post() delivers synchronously on the posting thread, in
// the order the observers were added. Observers added during a delivery do not
// receive the notification being delivered; an observer removed during a
// delivery is not called after its removal returns on that thread. An
// exception thrown by an observer ends the delivery: it leaves post() for the
// poster to handle, the observers after it do not receive that notification,
// and every registration stays as it was. Thread-safe.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `owner` identifies the observer for removal. An empty name observes every
    // name; a null sender accepts every sender.
    void addObserver(const void* owner, std::string name, const void* sender, Callback callback);
    // Removes every registration of owner, or only those for one name.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const std::string& name, const void* sender = nullptr, DictRef userInfo = nullptr);

private:
    struct Registration {
        const void* owner;
        std::string name;
        const void* sender;
        Callback callback;
        std::atomic<bool> active{true};
    };
    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;

    void removeWhere(const std::function<bool(const Registration&)>& match);
};

}  // namespace velora::platform
