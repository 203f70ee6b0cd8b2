#pragma once

#include <string>

namespace velora::platform {

// The folders the system keeps its files in, all under one data directory:
// the home folder is the data directory itself, with "Documents",
// "Library/Caches", "Library/Preferences" and "tmp" below it, as on the
// tablet. The data directory is $VELORA_DATA_DIR when set, else
// $XDG_DATA_HOME/velora, else ~/.local/share/velora; tests point it at a
// temporary folder. Every getter creates its folder when missing, for the
// user alone (0700, as FileManager creates folders); a folder that cannot be
// created is returned all the same, and writes into it then fail.
// Thread-safe.
class Paths {
public:
    static std::string dataDirectory();
    // An empty path goes back to the default above.
    static void setDataDirectory(std::string path);

    static std::string homeDirectory();
    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    static std::string temporaryDirectory();

private:
    static std::string defaultDataDirectory();
    static std::string subdirectory(const char* relative);
};

}  // namespace velora::platform
