#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "Classes/session/core/LocalPhotoRecord.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The session's uploaded photos (localPhotoURLArr): records in load order,
// then those added since. The automatic backup looks photos up from its
// worker threads while the main thread adds them, so every operation takes
// the list's lock and answers copies.
class LocalPhotoList {
public:
    void replace(std::vector<LocalPhotoRecord> records);
    void append(LocalPhotoRecord record);
    std::vector<LocalPhotoRecord> records() const;
    std::size_t count() const;
    std::optional<LocalPhotoRecord> firstWithPhotoURL(std::string_view photoURL) const;
    std::optional<LocalPhotoRecord> removeFirstWithContentID(std::string_view contentID);

private:
    mutable std::mutex mutex_;
    std::vector<LocalPhotoRecord> records_;
};

}  // namespace velora::app
