#pragma once

#include <optional>
#include <string>

#include "platform/stores/ManagedObjectID.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The values of one uploaded-photo record (Document), safe to read on any
// thread; `objectID` finds the stored record again.
struct LocalPhotoRecord {
    ManagedObjectID objectID;
    std::optional<std::string> userID;
    std::optional<std::string> contentID;
    std::optional<std::string> photoURL;
    std::optional<std::string> picDocumentPath;
};

}  // namespace velora::app
