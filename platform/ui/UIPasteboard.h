#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The pasteboard that copy and paste share, kept in the process: the last
// text put on it. Thread-safe.
class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    // None while nothing was copied.
    std::optional<std::string> string() const;
    void setString(std::string text);

private:
    UIPasteboard() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> string_;
};

}  // namespace velora::platform::ui
