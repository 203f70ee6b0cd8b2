/*
 * Serves the application's information from one string map, which a mutex guards for readers and
 * writers alike.
 */
#include "platform/foundation/Bundle.h"

namespace velora::platform {

#ifndef VELORA_VERSION
#error "VELORA_VERSION comes from the build (the project's version)"
#endif

Bundle::Bundle() { restoreDefaults(); }

Bundle& Bundle::mainBundle() {
    // Held by pointer and never deleted, so code that runs during exit can still read it.
    static Bundle* bundle = new Bundle();  // lives for the process
    return *bundle;
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = info_.find(key);
    if (found == info_.end()) return std::nullopt;
    // Copied while the lock is held, so a later change cannot reach the caller's string.
    return found->second;
}

void Bundle::setObjectForInfoDictionaryKey(const std::string& key, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value) info_[key] = std::move(*value);
    else info_.erase(key);
}

void Bundle::restoreDefaults() {
    std::lock_guard lock(mutex_);
    // Replaces the whole map, so keys added since are dropped too.
    info_ = {{kNameKey, kDefaultName},
             {kDisplayNameKey, kDefaultName},
             {kVersionKey, VELORA_VERSION},
             {kShortVersionKey, VELORA_VERSION}};
}

}  // namespace velora::platform
