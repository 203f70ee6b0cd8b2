#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// One entity of an object model: its name and its attributes, all texts.
struct EntityDescription {
    std::string name;
    std::vector<std::string> attributes;

    bool hasAttribute(std::string_view key) const {
        return std::find(attributes.begin(), attributes.end(), key) != attributes.end();
    }
};

}  // namespace velora::platform::stores
