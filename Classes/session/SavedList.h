#pragma once

#include <string>

#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The small list files of the application (a keyed archive with the list
// under a root key, or a property-list array). A missing file reads as a
// new empty list. A file that is there but cannot be read as a list reads
// as empty too, and is first set aside (DamagedFile), so a later save never
// replaces what it held. Writes are atomic. Stateless; one thread per file.
class SavedList {
public:
    SavedList() = delete;

    static ArrayRef readArchive(const std::string& path, const std::string& rootKey);
    static bool writeArchive(const ArrayRef& list, const std::string& path, const std::string& rootKey);
    static ArrayRef readPropertyList(const std::string& path);
    static bool writePropertyList(const ArrayRef& list, const std::string& path);

private:
    // The list read from an existing file, or empty with the file set aside.
    static ArrayRef listOrSetAside(const Value& read, const std::string& path);
};

}  // namespace velora::app
