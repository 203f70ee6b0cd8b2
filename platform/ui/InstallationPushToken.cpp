/*
 * Hands out the installation's device token, reading it from its file or making and storing it
 * when there is none.
 */
#include "platform/ui/InstallationPushToken.h"

#include <cstdlib>
#include <string>

#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::optional<Bytes> InstallationPushToken::token() {
    if (const char* setting = std::getenv(kSettingVariable); setting && std::string(setting) == "0") return std::nullopt;
    const std::string path = Paths::libraryDirectory() + "/" + kFileName;
    FileManager& files = FileManager::defaultManager();
    // A file of any other length counts as absent and is overwritten below, so a caller gets a
    // token of kLength bytes or none.
    if (std::optional<Bytes> kept = files.contentsAtPath(path); kept && kept->size() == kLength) return kept;
    // None yet, or a damaged one: a new installation's.
    Bytes made = crypto::SecureRandom::bytes(kLength);
    if (!files.writePrivately(path, made)) return std::nullopt;
    return made;
}

}  // namespace velora::platform::ui
