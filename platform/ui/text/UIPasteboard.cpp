/*
 * Sends reads and writes to the attached clipboard if there is one, otherwise to the string kept
 * in the process, with one mutex guarding both.
 */
#include "platform/ui/text/UIPasteboard.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIPasteboard& UIPasteboard::generalPasteboard() {
    static auto* pasteboard = new UIPasteboard();  // lives until exit
    return *pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
    // The lock is held during the clipboard's call and is not recursive, so a Clipboard must not
    // call back into the pasteboard.
    std::lock_guard lock(mutex_);
    if (clipboard_) return clipboard_->text();
    return string_;
}

void UIPasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    // The in-process string is left as it was, so it reappears with its old text once the
    // clipboard is detached.
    if (clipboard_) return clipboard_->setText(text);
    string_ = std::move(text);
}

void UIPasteboard::setClipboard(std::shared_ptr<Clipboard> clipboard) {
    std::lock_guard lock(mutex_);
    clipboard_ = std::move(clipboard);
}

}  // namespace velora::platform::ui
