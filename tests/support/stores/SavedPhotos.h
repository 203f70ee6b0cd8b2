#pragma once

#include <vector>

#include "platform/stores/AssetsLibrary.h"
#include "support/system/Namespace.h"

namespace velora::testsupport {

// The photos of the saved-photos album, listed as the photo library hands
// them to the main run loop; empty when the listing fails or never ends.
std::vector<platform::stores::AssetRef> savedPhotos();

}  // namespace velora::testsupport
