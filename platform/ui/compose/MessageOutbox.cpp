/*
 * Composes the whole text in memory first, then makes the folder and writes the file, so the disk
 * is touched in a single step at the end. The folder and the file name both lean on MailOutbox.
 */
#include "platform/ui/compose/MessageOutbox.h"

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/ui/compose/MailOutbox.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// A recipient stays on the one "To:" line whatever it holds.
std::string oneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

}  // namespace

std::string MessageOutbox::folder() {
    // Swaps the last part of the mail folder's path: "/data/Outbox" gives "/data/SMS".
    return (std::filesystem::path(MailOutbox::folder()).parent_path() / kFolderName).string();
}

std::optional<std::string> MessageOutbox::deliver(const std::vector<std::string>& recipients,
                                                  const std::string& body, ErrorRef* error) {
    std::string text = "To:";
    // Recipients "a" and "b" give "To: a, b"; an empty list leaves a bare "To:".
    for (std::size_t i = 0; i < recipients.size(); ++i) text += (i ? ", " : " ") + oneLine(recipients[i]);
    text += "\n\n" + body;
    const FileManager& files = FileManager::defaultManager();
    const std::string outbox = folder();
    const std::string path = outbox + "/" + MailOutbox::newFileName("txt");
    // Stops at the first failure, so no write is tried without the folder.
    if (!files.createDirectory(outbox, true, error) || !files.writePrivately(path, Bytes(text.begin(), text.end()), error)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace velora::platform::ui
