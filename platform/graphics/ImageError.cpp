/*
 * Fills in the image error domain, so callers pass only code and text.
 */
#include "platform/graphics/ImageError.h"

namespace velora::platform::graphics {

ErrorRef ImageError::make(int code, const std::string& description) { return Error::make(kDomain, code, description); }

}  // namespace velora::platform::graphics
