#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Dict.h"

namespace velora::platform {

// What the file system says about one item (FileManager::attributesOfItem).
struct FileAttributes {
    enum class Type { Regular, Directory, SymbolicLink, Other };

    static constexpr const char* kSizeKey = "NSFileSize";
    static constexpr const char* kModificationDateKey = "NSFileModificationDate";
    static constexpr const char* kCreationDateKey = "NSFileCreationDate";
    static constexpr const char* kTypeKey = "NSFileType";

    Type type = Type::Other;
    std::uint64_t size = 0;
    Date modificationDate;
    // The birth time; absent where the file system does not record it.
    std::optional<Date> creationDate;

    // The platform's attribute dictionary: size, dates and type under the keys
    // above ("NSFileTypeRegular", "NSFileTypeDirectory", ...).
    DictRef dictionary() const;
};

}  // namespace velora::platform
