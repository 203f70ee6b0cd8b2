#pragma once

#include <cstdint>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A decode of a whole audio file by FFmpeg's own libraries, as the yardstick
// of what a player must play. Every packet's frames count: the encoder's
// start and end padding is kept (the decoder is told not to trim it), as a
// player that hands every packet to its output plays it.
class ReferenceDecode {
public:
    ReferenceDecode() = delete;

    // Throws std::runtime_error when the file does not decode.
    static std::uint64_t frameCount(const std::string& path);
};

}  // namespace velora::testsupport
