/*
 * Builds the store paths and creates the folders on the way, so merely asking for a path can
 * change the disk. The database and index files themselves are only named here.
 */
#include "platform/stores/DeviceStorePaths.h"

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Paths.h"

namespace velora::platform::stores {

namespace fs = std::filesystem;

namespace {

std::string privateFolder(const fs::path& path) {
    std::error_code ignored;
    // create_directories answers true only when it made a folder, so one that already exists keeps
    // its permissions.
    if (fs::create_directories(path, ignored)) fs::permissions(path, fs::perms::owner_all, ignored);
    return path.string();
}

}  // namespace

std::string DeviceStorePaths::deviceDirectory() { return privateFolder(fs::path(Paths::dataDirectory()) / "Device"); }

std::string DeviceStorePaths::picturesDirectory() {
    const char* chosen = std::getenv(kPicturesVariable);
    // A variable that is set but empty counts as unset.
    if (chosen && *chosen) return privateFolder(chosen);
    return privateFolder(fs::path(Paths::dataDirectory()) / "Pictures");
}

std::string DeviceStorePaths::addressBookPath() { return (fs::path(deviceDirectory()) / "AddressBook.sqlite").string(); }

std::string DeviceStorePaths::keychainPath() { return (fs::path(deviceDirectory()) / "Keychain.sqlite").string(); }

std::string DeviceStorePaths::photoIndexPath() { return (fs::path(deviceDirectory()) / "PhotoLibrary.index").string(); }

}  // namespace velora::platform::stores
