/*
 * Encodes three bytes at a time into four characters, after checking that the whole text fits the
 * caller's buffer.
 */
#include "Classes/sharing/oauth/Oa1Base64LineEncode.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 72;

}  // namespace

int Oa1Base64LineEncode(const std::uint8_t* input, std::size_t inputLength, char* output, std::size_t* outputLength) {
    // For 100 bytes: 34 groups give 136 characters, with one complete line, so 138 in all.
    const std::size_t characters = (inputLength + 2) / 3 * 4;
    const std::size_t needed = characters + characters / kLineLength * 2;
    if (*outputLength < needed) return 0;
    std::size_t written = 0;
    std::size_t onLine = 0;
    // Breaks the line right after its 72nd character, even when no more follow, which matches the
    // count in needed.
    const auto put = [&](char c) {
        output[written++] = c;
        if (++onLine < kLineLength) return;
        output[written++] = '\r';
        output[written++] = '\n';
        onLine = 0;
    };
    for (std::size_t i = 0; i < inputLength; i += 3) {
        const std::size_t remaining = inputLength - i;
        // Absent bytes count as zero bits: the single byte 0x4D gives indexes 19 and 16, then
        // padding, so "TQ==".
        const std::uint32_t group = std::uint32_t{input[i]} << 16 |
                                    (remaining > 1 ? std::uint32_t{input[i + 1]} << 8 : 0) |
                                    (remaining > 2 ? std::uint32_t{input[i + 2]} : 0);
        put(kAlphabet[group >> 18 & 0x3F]);
        put(kAlphabet[group >> 12 & 0x3F]);
        put(remaining > 1 ? kAlphabet[group >> 6 & 0x3F] : '=');
        put(remaining > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    *outputLength = needed;
    return 1;
}

}  // namespace velora::app
