#pragma once

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The platform's text layout constants, with its numbering.
enum class LineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// Where a line drawn in a smaller font than asked for sits.
enum class BaselineAdjustment { AlignBaselines = 0, AlignCenters = 1, None = 2 };

}  // namespace velora::platform::graphics
