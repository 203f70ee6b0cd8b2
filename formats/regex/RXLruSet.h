#pragma once

#include <cstdint>

#include "formats/regex/Namespace.h"

namespace velora::formats::regex {

// Least-recently-used order of four ways in one 16-bit word: row w (bits
// 4w..4w+3) has bit (3-x) set when way w was used more recently than way x.
// Exactly one row is zero: the victim. The start order, most recent first, is
// 0, 1, 2, 3, so an empty set fills way 3 first.
class RXLruSet {
public:
    static constexpr std::uint16_t kInitialWord = 0x0137;
    static constexpr int kWays = 4;

    void use(int way) {
        word_ = static_cast<std::uint16_t>((word_ | (0xF << (4 * way))) & ~(0x1111 << (3 - way)));
    }
    int victim() const {
        for (int way = 0; way < kWays; ++way) {
            if (((word_ >> (4 * way)) & 0xF) == 0) return way;
        }
        return kWays - 1;
    }
    void reset() { word_ = kInitialWord; }
    std::uint16_t word() const { return word_; }

private:
    std::uint16_t word_ = kInitialWord;
};

}  // namespace velora::formats::regex
