/*
 * Returns one identifier text that outlasts the process by being kept in a file in the library
 * folder; the first call makes a UUID and stores it.
 */
#include "Classes/contacts/ContactDeviceIdentifier.h"

#include <mutex>

#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string ContactDeviceIdentifier::uniqueIdentifier() {
    // Held from the read to the write, so that two first calls cannot each make an identifier.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const FileManager& files = FileManager::defaultManager();
    const std::string folder = Paths::libraryDirectory();
    const std::string path = folder + "/" + kFileName;
    // An empty file counts as none and is overwritten.
    if (auto kept = files.contentsAtPath(path); kept && !kept->empty()) return std::string(kept->begin(), kept->end());
    const std::string identifier = Device::current().makeUuid();
    files.createDirectory(folder, true);
    files.writeAtomically(path, std::string_view(identifier));
    return identifier;
}

}  // namespace velora::app
