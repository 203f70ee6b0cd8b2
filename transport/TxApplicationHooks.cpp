/*
 * Holds the application's hooks in one process-wide slot behind a mutex; installed() returns a
 * copy, so a caller runs hooks without the lock held, and a later install does not change the copy
 * it has.
 */
#include "transport/TxApplicationHooks.h"

#include <mutex>
#include <utility>

namespace velora::transport {

namespace {

struct Installed {
    std::mutex lock;
    TxApplicationHooks::Hooks hooks;
};

Installed& installedHooks() {
    static Installed installed;
    return installed;
}

}  // namespace

void TxApplicationHooks::install(Hooks hooks) {
    Installed& installed = installedHooks();
    std::lock_guard guard(installed.lock);
    installed.hooks = std::move(hooks);
}

TxApplicationHooks::Hooks TxApplicationHooks::installed() {
    Installed& installed = installedHooks();
    std::lock_guard guard(installed.lock);
    return installed.hooks;
}

}  // namespace velora::transport
