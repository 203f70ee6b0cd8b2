#pragma once

#include <cstdint>

#include "platform/foundation/Value.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// A picture of one colour: scenes tell their photos apart by colour.
class SolidPicture {
public:
    static Bytes png(int width, int height, std::uint32_t rgb);
};

}  // namespace velora::screens
