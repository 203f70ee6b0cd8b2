#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Classes/Namespace.h"

namespace velora::app {

// Upload names carry the time to the second, so two copies made for upload
// within one second would share a file: the stem is kept when no folder
// holds "<stem><extension>", else the first free of "<stem>_1", "<stem>_2"...
class FreshUploadName {
public:
    FreshUploadName() = delete;
    static std::string stemFor(const std::string& stem, const std::string& extension,
                               const std::vector<std::optional<std::string>>& folders);
};

}  // namespace velora::app
