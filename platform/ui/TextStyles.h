#pragma once

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How text lines up and is cut in the views that show it.
enum class UITextAlignment { Left = 0, Center = 1, Right = 2 };

enum class UILineBreakMode {
    WordWrap = 0,
    CharacterWrap = 1,
    Clip = 2,
    HeadTruncation = 3,
    TailTruncation = 4,
    MiddleTruncation = 5,
};

enum class UIBaselineAdjustment { AlignBaselines = 0, AlignCenters = 1, None = 2 };

}  // namespace velora::platform::ui
