#pragma once

#include <cstddef>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The share screens' text limits, in UTF-16 units as the text views count:
// a post holds 10 to 140 of them.
class ShareTextLimit {
public:
    static constexpr std::size_t kMinimum = 10;
    static constexpr std::size_t kMaximum = 140;

    static std::size_t length(const std::string& text);
    // The first kMaximum units; a surrogate pair the limit would split goes whole.
    static std::string cut(const std::string& text);
    // "n/140".
    static std::string counterText(const std::string& text);
};

}  // namespace velora::app
