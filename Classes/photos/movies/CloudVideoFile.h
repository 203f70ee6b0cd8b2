#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// Where a cloud video is kept on the device: "<Caches>/<contentID>.mov",
// the content id made into one file name so that no id can name a file
// outside the folder. Nothing when the id gives no such path: the video
// then counts as not on the device and is not downloaded. The video
// screen, its loading screen and the file manager's opening agree on it.
std::optional<std::string> cloudVideoFilePath(const std::string& contentID);

}  // namespace velora::app
