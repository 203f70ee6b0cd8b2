#pragma once

#include <mutex>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The contact-sync server's base address (plain HTTP, no final "/"), the
// root of its count and sync paths, for the chosen server set: the loopback
// service's address (VELORA_CLOUD_URL, as Config reads it) in the
// non-release set, a placeholder host in the release set. Thread-safe; the
// shared instance lives for the process and starts with the non-release set.
class ContactSyncSettings {
public:
    static constexpr const char* kReleaseBaseAddress = "http://release-contacts.invalid";

    static ContactSyncSettings& shared();

    void useServerSet(bool release);
    void setBaseAddress(std::string address);
    std::string baseAddress() const;

private:
    mutable std::mutex mutex_;
    std::string baseAddress_;

    ContactSyncSettings();
};

}  // namespace velora::app
