/*
 * Measures a line through one replaceable function that is shared by the whole process and starts
 * out as a built-in estimate.
 */
#include "platform/ui/TextMetrics.h"

#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

CGSize estimate(std::string_view text, const UIFont& font) {
    CGFloat width = 0;
    // A character outside the basic plane is two surrogates, both above 0x2E80, so it counts 2.0.
    // One CJK and one Latin letter at size 10 give 1.55 * 10 = 15.5, rounded up to 16.
    for (char16_t unit : Text::toUtf16(text)) width += unit >= 0x2E80 ? 1.0 : 0.55;
    return {std::ceil(width * font.pointSize()), font.lineHeight()};
}

TextMetrics::Measure& installed() {
    static TextMetrics::Measure measure = estimate;
    return measure;
}

}  // namespace

CGSize TextMetrics::sizeOfLine(std::string_view text, const UIFont& font) {
    if (text.empty()) return {};
    return installed()(text, font);
}

void TextMetrics::install(Measure measure) { installed() = measure ? std::move(measure) : Measure(estimate); }

}  // namespace velora::platform::ui
