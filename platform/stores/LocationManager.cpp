/*
 * Hands a process-wide position, or a refusal, to delegates through the main run loop. Starting a
 * manager and setting a position both go through report(), whose posted task reads the shared
 * state when it runs, not when it was posted. A list of weak references lets a new position find
 * the updating managers without keeping them alive.
 */
#include "platform/stores/LocationManager.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace velora::platform::stores {

namespace {

std::optional<Location> gLocation;
bool gDenied = false;

std::vector<std::weak_ptr<LocationManager>>& updatingManagers() {
    static std::vector<std::weak_ptr<LocationManager>> managers;
    return managers;
}

}  // namespace

void LocationManager::setScriptedLocation(std::optional<Location> location) {
    gLocation = std::move(location);
    for (const auto& weak : updatingManagers())
        if (auto manager = weak.lock()) manager->report();
}

void LocationManager::setDenied(bool denied) { gDenied = denied; }

bool LocationManager::locationServicesEnabled() { return !gDenied; }

void LocationManager::startUpdatingLocation() {
    // A second start adds no second entry to the list, but still reports again.
    if (!updating_) {
        updating_ = true;
        updatingManagers().push_back(weak_from_this());
    }
    report();
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    // Entries whose manager no longer exists are cleared out in the same pass.
    std::erase_if(updatingManagers(), [&](const std::weak_ptr<LocationManager>& weak) {
        auto manager = weak.lock();
        return !manager || manager.get() == this;
    });
}

void LocationManager::report() {
    // Held weakly and checked again in the task, so a manager released or stopped after the post
    // reports nothing.
    std::weak_ptr<LocationManager> weak = weak_from_this();
    RunLoop::main().post([weak] {
        auto manager = weak.lock();
        if (!manager || !manager->updating_) return;
        auto delegate = manager->delegate();
        if (gDenied || !gLocation) {
            int code = gDenied ? kDeniedError : kLocationUnknownError;
            if (delegate) delegate->locationManagerDidFailWithError(*manager, Error::make(kErrorDomain, code, ""));
            return;
        }
        std::optional<Location> old = manager->location_;
        manager->location_ = gLocation;
        if (delegate) delegate->locationManagerDidUpdateToLocation(*manager, *gLocation, old);
    });
}

}  // namespace velora::platform::stores
