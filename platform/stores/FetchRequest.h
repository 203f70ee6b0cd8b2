#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/stores/Predicate.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// What a context fetch or count asks for: the objects of one entity, those
// matching the predicate when there is one, ordered by one attribute when a
// sort key is given (absent values first), at most `limit` of them (0: all).
struct FetchRequest {
    std::string entityName;
    std::optional<Predicate> predicate = std::nullopt;
    std::optional<std::string> sortKey = std::nullopt;
    bool ascending = true;
    std::size_t limit = 0;
};

}  // namespace velora::platform::stores
