#pragma once

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The platform's line and path drawing constants, with its numbering.
enum class LineCap { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin { Miter = 0, Round = 1, Bevel = 2 };
enum class PathDrawingMode { Fill = 0, EOFill = 1, Stroke = 2, FillStroke = 3, EOFillStroke = 4 };

}  // namespace velora::platform::graphics
