/*
 * Turns hexadecimal text into an opaque colour, one pair of digits per component.
 */
#include "Classes/uikit/UIColorExtend.h"

#include "platform/foundation/Text.h"
#include "platform/ui/text/Scanner.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::size_t kPairLength = 2;
constexpr float kFull = 255.0f;

float colourComponent(const std::u16string& units, std::size_t pair) {
    const std::size_t start = pair * kPairLength;
    // Without this test substr would throw for a start beyond the end. In "FF8" green is scanned
    // from the lone "8", giving 8/255, and blue, starting at 4, is 0.
    if (start >= units.size()) return 0;
    Scanner scanner(Text::fromUtf16(units.substr(start, kPairLength)));
    return static_cast<float>(scanner.scanHexInt().value_or(0)) / kFull;
}

}  // namespace

UIColor UIColorExtend::getColor(const std::string& hex) {
    const std::u16string units = Text::toUtf16(hex);
    return UIColor::colorWithRed(colourComponent(units, 0), colourComponent(units, 1), colourComponent(units, 2), 1.0f);
}

}  // namespace velora::app
