/*
 * Keeps one process-wide set of hooks behind a mutex. Installing replaces the whole set, and
 * readers get a copy, so a hook runs after the lock is released and may itself install others.
 */
#include "transport/TxUserInterfaceHooks.h"

#include <mutex>
#include <utility>

namespace velora::transport {

namespace {

struct Installed {
    std::mutex lock;
    TxUserInterfaceHooks::Hooks hooks;
};

Installed& installedHooks() {
    static Installed installed;
    return installed;
}

}  // namespace

void TxUserInterfaceHooks::install(Hooks hooks) {
    Installed& installed = installedHooks();
    std::lock_guard guard(installed.lock);
    installed.hooks = std::move(hooks);
}

TxUserInterfaceHooks::Hooks TxUserInterfaceHooks::installed() {
    Installed& installed = installedHooks();
    std::lock_guard guard(installed.lock);
    return installed.hooks;
}

}  // namespace velora::transport
