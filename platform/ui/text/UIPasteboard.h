#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The pasteboard that copy and paste share. By itself it is kept in the
// process: the last text put on it. A window may hand it the desktop's
// clipboard instead while it shows (setClipboard), so that text copied in
// the application pastes elsewhere and the other way round; the in-process
// text comes back when the window hands it back. Thread-safe; a desktop
// clipboard is read and written on the main thread only.
class UIPasteboard {
public:
    // Where the pasteboard's text is kept outside the process.
    class Clipboard {
    public:
        virtual ~Clipboard() = default;
        virtual std::optional<std::string> text() const = 0;
        virtual void setText(const std::string& text) = 0;
    };

    static UIPasteboard& generalPasteboard();

    // None while nothing was copied.
    std::optional<std::string> string() const;
    void setString(std::string text);
    // Null goes back to the in-process text.
    void setClipboard(std::shared_ptr<Clipboard> clipboard);

private:
    UIPasteboard() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> string_;
    std::shared_ptr<Clipboard> clipboard_;
};

}  // namespace velora::platform::ui
