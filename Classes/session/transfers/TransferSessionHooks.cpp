/*
 * Keeps one set of hooks for the whole process and passes transfer events on to them. Each event
 * method calls its own hook on the reporting thread, and does nothing when that hook is not set.
 */
#include "Classes/session/transfers/TransferSessionHooks.h"

#include <mutex>
#include <utility>

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Installed from whichever thread first makes the session.
std::mutex hooksMutex;
TransferSessionHooks::Hooks installedHooks;

// Answers a copy so that the hook runs after the lock is released; a hook calling install() would
// otherwise wait on a mutex its own thread holds.
TransferSessionHooks::Hooks hooks() {
    std::lock_guard lock(hooksMutex);
    return installedHooks;
}

}  // namespace

TransferSessionHooks::Hooks TransferSessionHooks::install(Hooks hooks) {
    std::lock_guard lock(hooksMutex);
    // The set replaced goes back to the caller, who can install it again later.
    return std::exchange(installedHooks, std::move(hooks));
}

void TransferSessionHooks::userTransferQueued() {
    if (const auto hook = hooks().userTransferQueued) hook();
}

void TransferSessionHooks::userTransferStopped() {
    if (const auto hook = hooks().userTransferStopped) hook();
}

void TransferSessionHooks::photoUploaded(const std::string& contentID, const std::string& photoURL,
                                         const std::string& localPath) {
    if (const auto hook = hooks().photoUploaded) hook(contentID, photoURL, localPath);
}

void TransferSessionHooks::savedPictureUploaded(const std::string& contentID, const std::string& localPath) {
    if (const auto hook = hooks().savedPictureUploaded) hook(contentID, localPath);
}

}  // namespace velora::app
