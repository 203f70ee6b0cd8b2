#pragma once

#include <cstddef>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// One entry of the serializer's cache of atoms already written in a call:
// the atom (a value or a dictionary key, by address) and where its output is.
struct JDEncodeCache {
    const void* object = nullptr;
    std::size_t offset = 0;
    std::size_t length = 0;
};

}  // namespace velora::formats::json
