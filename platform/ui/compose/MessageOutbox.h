#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Where sent text messages go: this machine sends none, so each becomes one
// text file (0600, written whole or not at all) in the folder "SMS" beside
// the mail outbox (MailOutbox::folder), made readable by the user only. The
// file holds a "To:" line with the recipients, a blank line and the body.
// Thread-safe.
class MessageOutbox {
public:
    static constexpr const char* kFolderName = "SMS";

    static std::string folder();
    // The path of the file written; none (and the error) when it cannot be.
    static std::optional<std::string> deliver(const std::vector<std::string>& recipients, const std::string& body,
                                              ErrorRef* error = nullptr);
};

}  // namespace velora::platform::ui
