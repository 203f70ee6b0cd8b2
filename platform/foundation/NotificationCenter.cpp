/*
 * Keeps a list of registrations and calls those that match a posted name and sender. post() picks
 * the matches under the mutex and calls them after releasing it, so a callback may itself add,
 * remove or post. The shared pointers keep a registration alive through a delivery even if it is
 * removed meanwhile.
 */
#include "platform/foundation/NotificationCenter.h"

namespace velora::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // lives until exit
    return *center;
}

// Repeated registrations are not merged: adding the same owner and name twice means two calls per
// post.
void NotificationCenter::addObserver(const void* owner, std::string name, const void* sender,
                                     Callback callback) {
    auto registration = std::make_shared<Registration>();
    registration->owner = owner;
    registration->name = std::move(name);
    registration->sender = sender;
    registration->callback = std::move(callback);
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* owner) {
    removeWhere([owner](const Registration& r) { return r.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    removeWhere([&](const Registration& r) { return r.owner == owner && r.name == name; });
}

void NotificationCenter::removeWhere(const std::function<bool(const Registration&)>& match) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& r) {
        if (!match(*r)) return false;
        // Erasing alone would not reach a delivery under way, which holds its own list.
        r->active = false;
        return true;
    });
}

void NotificationCenter::post(const std::string& name, const void* sender, DictRef userInfo) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            if ((r->name.empty() || r->name == name) && (!r->sender || r->sender == sender)) {
                matching.push_back(r);
            }
        }
    }
    Notification notification{name, sender, std::move(userInfo)};
    for (const auto& r : matching) {
        // Read just before each call, so when the first callback removes the second observer, the
        // second is skipped.
        if (r->active) r->callback(notification);
    }
}

}  // namespace velora::platform
