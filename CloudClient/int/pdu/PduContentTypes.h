#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The well-known content types of WSP, indexed by their assigned number,
// 0x00 "*/*" to 0x52 "application/mikey". Stateless; safe on any thread.
class PduContentTypes {
public:
    static constexpr std::size_t kCount = 0x53;

    static std::vector<std::string_view> contentTypes();
    // The name of a number below kCount.
    static std::string_view name(std::size_t number);
};

}  // namespace velora::cloud
