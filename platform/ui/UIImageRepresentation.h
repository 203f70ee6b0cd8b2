#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A picture as file data: PNG of the stored pixels, or JPEG at a compression
// quality from 0.0 (smallest) to 1.0 (best) with the orientation flag kept in
// EXIF. Empty for a null picture or when encoding fails. Any thread.
std::optional<Bytes> UIImagePNGRepresentation(const UIImageRef& image);
std::optional<Bytes> UIImageJPEGRepresentation(const UIImageRef& image, CGFloat compressionQuality);

}  // namespace velora::platform::ui
