/*
 * Works out the data directory once, keeps it in gDataDirectory under gMutex, and creates folders
 * as they are asked for. The getters for folders below it go through subdirectory(), which calls
 * dataDirectory() first, so the parent is attempted before the child.
 */
#include "platform/foundation/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/foundation/FileManager.h"

namespace velora::platform {

namespace {

constexpr const char* kDataDirectoryVariable = "VELORA_DATA_DIR";
constexpr const char* kXdgDataHomeVariable = "XDG_DATA_HOME";
constexpr const char* kApplicationFolder = "velora";

std::mutex gMutex;
std::string gDataDirectory;

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string userHome() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

// The result of the creation is not looked at; the path comes back either way.
std::string created(const std::filesystem::path& path) {
    FileManager::defaultManager().createDirectory(path.string(), true);
    return path.string();
}

}  // namespace

std::string Paths::defaultDataDirectory() {
    std::string overridden = environment(kDataDirectoryVariable);
    if (!overridden.empty()) return overridden;
    std::string xdg = environment(kXdgDataHomeVariable);
    // With HOME=/home/u and no other variable set, the result is /home/u/.local/share/velora. An
    // overriding directory is used as it stands, without the application folder.
    std::filesystem::path base = xdg.empty() ? std::filesystem::path(userHome()) / ".local/share" : std::filesystem::path(xdg);
    return (base / kApplicationFolder).string();
}

std::string Paths::dataDirectory() {
    std::string path;
    {
        std::lock_guard lock(gMutex);
        // An empty string means not yet chosen. Once filled, later changes to the environment have
        // no effect until setDataDirectory() is given an empty path.
        if (gDataDirectory.empty()) gDataDirectory = defaultDataDirectory();
        path = gDataDirectory;
    }
    return created(path);
}

void Paths::setDataDirectory(std::string path) {
    std::lock_guard lock(gMutex);
    gDataDirectory = std::move(path);
}

std::string Paths::subdirectory(const char* relative) {
    // The argument must not start with a slash, or the path operator would drop the data
    // directory.
    return created(std::filesystem::path(dataDirectory()) / relative);
}

std::string Paths::homeDirectory() { return dataDirectory(); }
std::string Paths::documentsDirectory() { return subdirectory("Documents"); }
std::string Paths::libraryDirectory() { return subdirectory("Library"); }
std::string Paths::cachesDirectory() { return subdirectory("Library/Caches"); }
std::string Paths::preferencesDirectory() { return subdirectory("Library/Preferences"); }
std::string Paths::temporaryDirectory() { return subdirectory("tmp"); }

}  // namespace velora::platform
