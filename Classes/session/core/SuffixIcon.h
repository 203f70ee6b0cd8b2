#pragma once

#include <string>

#include "platform/ui/Forward.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The bundle picture that stands for a file of a suffix.
class SuffixIcon {
public:
    SuffixIcon() = delete;

    // The picture of the lower-cased suffix, else "png", "mp3", "mov" or
    // "defautldoc" by the suffix as given.
    static UIImageRef imageFor(const std::string& suffix);
};

}  // namespace velora::app
