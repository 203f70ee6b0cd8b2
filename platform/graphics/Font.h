#pragma once

#include <pango/pango.h>

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace velora::platform::graphics {

// A font: the pinned family (PinnedFonts), regular or bold, at a size in
// points. A value; safe to share between threads (the metrics take the fonts'
// lock).
class Font {
public:
    static constexpr CGFloat kSystemFontSize = 14;
    static constexpr CGFloat kSmallSystemFontSize = 12;

    static Font systemFont(CGFloat pointSize);
    static Font boldSystemFont(CGFloat pointSize);

    std::string familyName() const;
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    Font withSize(CGFloat pointSize) const;

    // Above the baseline, below it (negative, as the platform gives it) and
    // from one baseline to the next, in points.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;

    struct DescriptionRelease {
        void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
    };
    std::unique_ptr<PangoFontDescription, DescriptionRelease> description() const;

    bool operator==(const Font&) const = default;

private:
    Font(CGFloat pointSize, bool bold) : pointSize_(pointSize), bold_(bold) {}
    CGFloat pointSize_;
    bool bold_;
};

}  // namespace velora::platform::graphics
