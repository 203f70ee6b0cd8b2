#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/stores/EntityDescription.h"
#include "platform/stores/ManagedObject.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A filter in the platform's predicate format, as far as the system writes
// them: comparisons "key = %@", "key == %@" or "key != %@", joined by "AND".
// Each %@ takes the next argument, a text or nil (matching an absent value);
// numbers compare by their text. Values reach the store only as bound
// parameters, never as SQL text. Immutable; usable on any thread.
class Predicate {
public:
    // Nothing for any other format, or a count of %@ unlike the arguments'.
    static std::optional<Predicate> withFormat(std::string_view format, std::vector<Value> arguments = {});

    bool evaluate(const ManagedObject& object) const;
    // False when a key is not an attribute of the entity.
    bool appliesTo(const EntityDescription& entity) const;
    // An SQL condition over quoted column names with one "?" per value, which
    // it appends to `values` in order.
    std::string sqlCondition(std::vector<std::optional<std::string>>& values) const;

private:
    struct Comparison {
        std::string key;
        bool equal;
        std::optional<std::string> value;
    };
    std::vector<Comparison> comparisons_;
};

}  // namespace velora::platform::stores
