// Scanner on any text, driven by the input: the first byte gives how many of
// the next bytes are steps (each picks a scan and its argument), the rest is
// the text. A scan that fails must leave the location where it was, and one
// that succeeds must move it forward.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "platform/ui/text/Scanner.h"

using namespace velora::platform::ui;

namespace {

constexpr std::string_view kPieces[] = {"<", ">", "%", "0x", "{", ", ", "\xE4\xB8\xAD", ""};

template <class Result>
void check(const Result& result, std::size_t before, const Scanner& scanner) {
    if (result ? scanner.scanLocation() <= before : scanner.scanLocation() != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t steps = std::min<std::size_t>(data[0] % 32, size - 1);
    const std::uint8_t* step = data + 1;
    Scanner scanner(std::string_view(reinterpret_cast<const char*>(step + steps), size - 1 - steps));
    for (std::size_t i = 0; i < steps; ++i) {
        const std::size_t before = scanner.scanLocation();
        const std::string_view piece = kPieces[(step[i] >> 3) % std::size(kPieces)];
        switch (step[i] % 8) {
            case 0: check(scanner.scanInt(), before, scanner); break;
            case 1: check(scanner.scanHexInt(), before, scanner); break;
            case 2: check(scanner.scanUpToString(piece), before, scanner); break;
            case 3: check(scanner.scanString(piece), before, scanner); break;
            case 4: scanner.setCharactersToBeSkipped(piece); break;
            case 5: scanner.setScanLocation(step[i] >> 3); break;
            default: (void)scanner.isAtEnd(); break;
        }
    }
    return 0;
}
