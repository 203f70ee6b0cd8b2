#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/ui/compose/MailMessage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Where sent mail goes on the desktop: each message becomes one ".eml" file
// (0600, written whole or not at all) in the outbox folder, the setting
// VELORA_MAIL_OUTBOX or "Outbox" in the data folder. When the desktop may be
// used (DesktopLauncher::isAllowed) the mail program is then opened on a
// draft of it with xdg-email (recipients, subject and body as one mailto:
// URL; the attachments stay in the file). Thread-safe.
class MailOutbox {
public:
    static constexpr const char* kFolderVariable = "VELORA_MAIL_OUTBOX";
    static constexpr const char* kErrorDomain = "VeloraMailOutboxErrorDomain";
    static constexpr int kInvalidRecipientError = 1;

    static std::string folder();
    // The path of the file written; none (and the error) when a recipient is
    // not a bare address or the file cannot be written.
    static std::optional<std::string> deliver(const MailMessage& message, ErrorRef* error = nullptr);
    // A name no other file of this process or another takes, ending in
    // ".<extension>": for the outboxes' files.
    static std::string newFileName(std::string_view extension);

private:
    static std::string mailtoURL(const MailMessage& message);
};

}  // namespace velora::platform::ui
