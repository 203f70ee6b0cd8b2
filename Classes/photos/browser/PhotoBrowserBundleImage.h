#pragma once

#include <string>

#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

// A picture of the photo pager's own resource folder
// ("PbPhotoBrowser.bundle/images/" in the application's resources), read
// and decoded; null when the file is missing or no picture. Main thread.
UIImageRef PhotoBrowserBundleImage(const std::string& fileName);

}  // namespace velora::app
