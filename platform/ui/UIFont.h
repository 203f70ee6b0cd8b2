#pragma once

#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A font as views name it: a face name, a size in points and whether the
// face is bold. A plain value. Every face is set in the pinned font
// (PinnedFonts), regular or bold, so that text measures the same everywhere.
class UIFont {
public:
    static constexpr const char* kSystemFontName = "Helvetica";
    static constexpr const char* kBoldSystemFontName = "Helvetica-Bold";

    static UIFont systemFontOfSize(CGFloat size) { return UIFont(kSystemFontName, size, false); }
    static UIFont boldSystemFontOfSize(CGFloat size) { return UIFont(kBoldSystemFontName, size, true); }
    // A face whose name says "Bold" counts as bold.
    static UIFont fontWithName(std::string name, CGFloat size);
    static CGFloat systemFontSize() { return Font::kSystemFontSize; }
    static CGFloat smallSystemFontSize() { return Font::kSmallSystemFontSize; }
    static CGFloat labelFontSize() { return 17; }

    const std::string& fontName() const { return name_; }
    // The family: the face name up to its first "-".
    std::string familyName() const;
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    UIFont fontWithSize(CGFloat size) const { return UIFont(name_, size, bold_); }
    // The height of one line of text, rounded up to whole points.
    CGFloat lineHeight() const;
    // The drawing layer's font for this one.
    Font font() const { return bold_ ? Font::boldSystemFont(pointSize_) : Font::systemFont(pointSize_); }

    bool operator==(const UIFont&) const = default;

private:
    UIFont(std::string name, CGFloat pointSize, bool bold)
        : name_(std::move(name)), pointSize_(pointSize), bold_(bold) {}

    std::string name_;
    CGFloat pointSize_;
    bool bold_;
};

}  // namespace velora::platform::ui
