#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// Identifies one object of an entity: by its row in the store once saved
// (permanent), by a number unique in the process before (temporary).
struct ManagedObjectID {
    std::string entity;
    std::int64_t row = 0;
    std::int64_t temporary = 0;

    bool isTemporary() const { return row == 0; }
    auto operator<=>(const ManagedObjectID&) const = default;
};

}  // namespace velora::platform::stores
