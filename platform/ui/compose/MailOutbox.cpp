/*
 * Delivers a mail by writing it to a file in the outbox folder and then, if the mail program may
 * be launched, handing that program a mailto: link. The file comes first and alone decides
 * success: deliver returns its path whatever becomes of the launch.
 */
#include "platform/ui/compose/MailOutbox.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/foundation/DesktopLauncher.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr const char* kMailProgram = "xdg-email";
// Escaped in mailto: parts besides the default set, so that no part runs
// into the next; an address keeps its "@".
constexpr const char* kAddressSpecials = "%&=?#,;:/+";
constexpr const char* kFieldSpecials = "%&=?#,;:/+@";
}  // namespace

std::string MailOutbox::folder() {
    const char* setting = std::getenv(kFolderVariable);
    // A variable that is set but empty counts as unset; otherwise the paths would start at the
    // root directory.
    if (setting && *setting) return setting;
    return Paths::dataDirectory() + "/Outbox";
}

std::string MailOutbox::newFileName(std::string_view extension) {
    // Tells apart names made in the same millisecond by one process, also from several threads;
    // the process id separates concurrent processes.
    static std::atomic<unsigned> sequence{0};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    return std::to_string(milliseconds) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++sequence) +
           "." + std::string(extension);
}

// Carries the To recipients, subject and body; Cc, Bcc and attachments are only in the outbox
// file. The commas between addresses and the "?" and "&" are added unescaped, as they structure
// the link.
std::string MailOutbox::mailtoURL(const MailMessage& message) {
    std::string url = "mailto:";
    for (std::size_t i = 0; i < message.toRecipients.size(); ++i) {
        url += (i ? "," : "") + PercentEscapes::escape(message.toRecipients[i], {}, kAddressSpecials);
    }
    url += "?subject=" + PercentEscapes::escape(message.subject, {}, kFieldSpecials);
    url += "&body=" + PercentEscapes::escape(message.body, {}, kFieldSpecials);
    return url;
}

std::optional<std::string> MailOutbox::deliver(const MailMessage& message, ErrorRef* error) {
    const std::optional<std::string> text = message.rfc5322Text(std::chrono::system_clock::now());
    // Refused before the folder is touched, so an invalid recipient leaves nothing on disk. error
    // may be null.
    if (!text) {
        if (error) *error = Error::make(kErrorDomain, kInvalidRecipientError, "A recipient is not a mail address");
        return std::nullopt;
    }
    const FileManager& files = FileManager::defaultManager();
    const std::string outbox = folder();
    const std::string path = outbox + "/" + newFileName("eml");
    // The order matters: the write needs the folder, and a failed createDirectory skips it,
    // leaving its own error for the caller.
    if (!files.createDirectory(outbox, true, error) ||
        !files.writePrivately(path, Bytes(text->begin(), text->end()), error)) {
        return std::nullopt;
    }
    if (DesktopLauncher::isAllowed(kMailProgram)) DesktopLauncher::launch(kMailProgram, {"--utf8", mailtoURL(message)});
    return path;
}

}  // namespace velora::platform::ui
