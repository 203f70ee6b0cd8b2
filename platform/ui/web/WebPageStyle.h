#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyles.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How a part of a web page shows its text: what an element inherits from
// the elements around it and changes with its inline "style" attribute
// (font-size in px, pt, em or %; font-weight; color and background-color
// as #rgb, #rrggbb, rgb() or a basic name; font-family; text-align).
// Declarations it does not know, or whose value it cannot read, change
// nothing. A plain value.
struct WebPageStyle {
    static constexpr CGFloat kSmallestFontSize = 4;
    static constexpr CGFloat kLargestFontSize = 200;

    CGFloat fontSize = 16;
    bool bold = false;
    // The first family named; empty for the system font.
    std::string fontFamily;
    UIColor color = UIColor::blackColor();
    // Behind the element's own text only (not inherited).
    std::optional<UIColor> background;
    UITextAlignment alignment = UITextAlignment::Left;

    // The style of an element inside this one, with its declarations.
    WebPageStyle child(std::string_view declarations) const;
    UIFont font() const;

    bool operator==(const WebPageStyle&) const = default;

    static std::optional<UIColor> colorOf(std::string_view text);
    // The number at the front of an attribute's or a declaration's value,
    // and what follows it, trimmed; none when it does not start with one.
    static std::optional<std::pair<double, std::string_view>> leadingNumber(std::string_view text);
};

}  // namespace velora::platform::ui
