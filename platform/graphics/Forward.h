#pragma once

#include "platform/graphics/Namespace.h"

// The drawing layer's classes by name, for headers that only hold, pass or
// return them; include the class's own header where it is used.
namespace velora::platform::graphics {

class BitmapContext;
class Image;

}  // namespace velora::platform::graphics
