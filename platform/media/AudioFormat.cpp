/*
 * Turns a four-character code into text, high byte first, with ? replacing bytes outside printable
 * ASCII.
 */
#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

std::string fourCharCodeText(std::uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace velora::platform::media
