/*
 * Keeps one random UUID per Library folder as this device's identifier. A call reads the kept file
 * and returns its text if it has the form of a UUID; otherwise it sets the file aside, makes a new
 * UUID, stores it and returns it.
 */
#include "Classes/contacts/sync/ContactDeviceIdentifier.h"

#include <cctype>
#include <mutex>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kDamagedIdentifier =
    "The contact device identifier %@ is damaged: it is kept as %@ and a new one takes its place.";

// The file's text goes onto a line of the sync frame: anything but a UUID
// (a damaged or planted file) could add lines to it.
bool isUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // The dashes of the 8-4-4-4-12 layout fall at offsets 8, 13, 18 and 23. The match is
        // exact: a UUID followed by a newline has 37 characters and is refused.
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        // std::isxdigit is undefined for negative values, which a plain char above 0x7F may have,
        // hence the cast.
        if (dash ? text[index] != '-' : !std::isxdigit(static_cast<unsigned char>(text[index]))) return false;
    }
    return true;
}

}  // namespace

std::string ContactDeviceIdentifier::uniqueIdentifier() {
    static std::mutex mutex;
    // Held over both the read and the write, so two threads asking first at the same time get the
    // same identifier.
    std::lock_guard lock(mutex);
    const FileManager& files = FileManager::defaultManager();
    const std::string folder = Paths::libraryDirectory();
    const std::string path = folder + "/" + kFileName;
    if (auto kept = files.contentsAtPath(path)) {
        std::string identifier(kept->begin(), kept->end());
        if (isUuid(identifier)) return identifier;
        DamagedFile::setAside(path, kDamagedIdentifier);
    }
    const std::string identifier = Device::current().makeUuid();
    files.createDirectory(folder, true);
    files.writeAtomically(path, std::string_view(identifier));
    return identifier;
}

}  // namespace velora::app
