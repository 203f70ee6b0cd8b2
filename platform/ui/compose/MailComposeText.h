#pragma once

#include <string>
#include <vector>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How the compose screens show a list of recipients in one field and read
// it back. Pure.
class MailComposeText {
public:
    // "a, b".
    static std::string joined(const std::vector<std::string>& recipients);
    // The comma-separated entries, trimmed of blanks, empty ones dropped.
    static std::vector<std::string> addresses(const std::string& text);
};

}  // namespace velora::platform::ui
