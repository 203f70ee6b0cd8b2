/*
 * Holds one process-wide optional string behind a mutex.
 */
#include "platform/ui/UIPasteboard.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIPasteboard& UIPasteboard::generalPasteboard() {
    static auto* pasteboard = new UIPasteboard();  // lives until exit
    return *pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so a concurrent setString cannot change it
    // midway.
    return string_;
}

void UIPasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    string_ = std::move(text);
}

}  // namespace velora::platform::ui
