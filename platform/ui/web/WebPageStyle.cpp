/*
 * Turns the inline declarations of a page element into a style derived from its parent's, and a
 * style into a font. child() splits the text into properties and hands each value to a small
 * parser that answers none for what it does not understand, which leaves the copied value in
 * place. Numbers in sizes and colours go through leadingNumber.
 */
#include "platform/ui/web/WebPageStyle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// The result is a view into the same characters, so it lasts only as long as they do. The casts
// matter because isspace is undefined for negative char values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Sizes relative to the parent use `inherited`: at 16, "1.5em" and "150%" both give 24, while
// "12pt" gives 16 whatever the parent. Zero, negative sizes and other units give none; the rest
// are clamped to the allowed range.
std::optional<CGFloat> fontSizeOf(std::string_view value, CGFloat inherited) {
    const auto number = WebPageStyle::leadingNumber(value);
    if (!number || number->first <= 0) return std::nullopt;
    const auto [amount, unit] = *number;
    double points = 0;
    if (unit == "px" || unit.empty()) {
        points = amount;
    } else if (unit == "pt") {
        points = amount * 4 / 3;
    } else if (unit == "em") {
        points = amount * inherited;
    } else if (unit == "%") {
        points = amount * inherited / 100;
    } else {
        return std::nullopt;
    }
    return std::clamp<CGFloat>(static_cast<CGFloat>(points), WebPageStyle::kSmallestFontSize,
                               WebPageStyle::kLargestFontSize);
}

std::optional<bool> boldOf(std::string_view value) {
    if (value == "bold" || value == "bolder") return true;
    if (value == "normal" || value == "lighter") return false;
    int weight = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), weight);
    // The number must fill the whole value: "600" is bold and "500" is not, but "600x" gives none.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return weight >= 600;
}

std::optional<UITextAlignment> alignmentOf(std::string_view value) {
    if (value == "left" || value == "start") return UITextAlignment::Left;
    if (value == "center") return UITextAlignment::Center;
    if (value == "right" || value == "end") return UITextAlignment::Right;
    return std::nullopt;
}

// Takes just the first name of a list, without its matching quotes: "'Open Sans', serif" gives
// Open Sans. An empty name makes font() use the system font.
std::string familyOf(std::string_view value) {
    std::string_view first = trimmed(value.substr(0, value.find(',')));
    if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front()) {
        first = first.substr(1, first.size() - 2);
    }
    return std::string(first);
}

// Knows lower case digits only; colorOf lowercases its text beforehand.
std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<double, std::string_view>> WebPageStyle::leadingNumber(std::string_view text) {
    // strtod needs a terminating null, which a view does not promise, so a short copy is parsed.
    // Offsets in the copy match those in `text`.
    std::string digits(text.substr(0, std::min<std::size_t>(text.size(), 32)));
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    // strtod also accepts "inf" and "nan", which must not reach sizes or colours.
    if (end == digits.c_str() || !std::isfinite(value)) return std::nullopt;
    return std::pair{value, trimmed(text.substr(static_cast<std::size_t>(end - digits.c_str())))};
}

std::optional<UIColor> WebPageStyle::colorOf(std::string_view text) {
    const std::string value = Text::lowercase(std::string(trimmed(text)));
    // The lengths of "#rgb" and "#rrggbb". Names as long, such as "blue", fall through to the
    // table.
    if (value.size() == 4 || value.size() == 7) {
        if (value.front() == '#') {
            const std::size_t width = value.size() == 4 ? 1 : 2;
            std::array<CGFloat, 3> parts{};
            for (std::size_t i = 0; i < 3; ++i) {
                int part = 0;
                for (std::size_t d = 0; d < width; ++d) {
                    const auto digit = hexDigit(value[1 + i * width + d]);
                    if (!digit) return std::nullopt;
                    part = part * 16 + *digit;
                }
                // Times 17 doubles a single digit: "8" becomes 136, the same as "88", and "f"
                // becomes 255.
                parts[i] = static_cast<CGFloat>(width == 1 ? part * 17 : part) / 255;
            }
            return UIColor::colorWithRed(parts[0], parts[1], parts[2], 1);
        }
    }
    if (value.starts_with("rgb(") && value.back() == ')') {
        std::array<CGFloat, 3> parts{};
        // Drops the four characters of "rgb(" and the closing bracket, so "rgb()" leaves nothing
        // and fails at the first number.
        std::string_view rest = std::string_view(value).substr(4, value.size() - 5);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto number = leadingNumber(trimmed(rest));
            if (!number) return std::nullopt;
            // Out-of-range parts are clamped, so 300 counts as 255. A percentage fails below,
            // since "%" stands where the comma must be.
            parts[i] = std::clamp<CGFloat>(static_cast<CGFloat>(number->first), 0, 255) / 255;
            rest = number->second;
            if (i < 2) {
                if (rest.empty() || rest.front() != ',') return std::nullopt;
                rest.remove_prefix(1);
            }
        }
        if (!trimmed(rest).empty()) return std::nullopt;
        return UIColor::colorWithRed(parts[0], parts[1], parts[2], 1);
    }
    static const std::pair<std::string_view, std::array<int, 3>> kNames[] = {
        {"black", {0, 0, 0}},       {"white", {255, 255, 255}}, {"red", {255, 0, 0}},    {"green", {0, 128, 0}},
        {"blue", {0, 0, 255}},      {"gray", {128, 128, 128}},  {"grey", {128, 128, 128}}, {"yellow", {255, 255, 0}},
        {"orange", {255, 165, 0}}, {"silver", {192, 192, 192}}, {"navy", {0, 0, 128}},   {"purple", {128, 0, 128}},
    };
    for (const auto& [name, rgb] : kNames) {
        if (value == name) return UIColor::colorWithRed(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1);
    }
    // A colour of its own rather than none, so that child() lets it replace an earlier one.
    if (value == "transparent") return UIColor::clearColor();
    return std::nullopt;
}

WebPageStyle WebPageStyle::child(std::string_view declarations) const {
    WebPageStyle style = *this;
    // The background is the one property not inherited; the others start as the parent's.
    style.background.reset();
    while (!declarations.empty()) {
        const std::size_t end = std::min(declarations.find(';'), declarations.size());
        const std::string_view declaration = declarations.substr(0, end);
        // Removed before the declaration is examined, so the `continue` below still moves on. The
        // min covers a last declaration without a semicolon, where end + 1 would pass the end.
        declarations.remove_prefix(std::min(end + 1, declarations.size()));
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string property = Text::lowercase(std::string(trimmed(declaration.substr(0, colon))));
        // Keeps the original case for the font family, while the other properties compare
        // lowercased values.
        const std::string_view raw = trimmed(declaration.substr(colon + 1));
        const std::string value = Text::lowercase(std::string(raw));
        if (property == "font-size") {
            // Measures against the parent's fontSize, not style.fontSize, so repeated declarations
            // do not compound: "1.5em" given twice under 16 stays 24 instead of reaching 36.
            if (auto size = fontSizeOf(value, fontSize)) style.fontSize = *size;
        } else if (property == "font-weight") {
            if (auto bold = boldOf(value)) style.bold = *bold;
        } else if (property == "color") {
            if (auto color = colorOf(value)) style.color = *color;
        } else if (property == "background-color" || property == "background") {
            if (auto color = colorOf(value)) style.background = *color;
        } else if (property == "font-family") {
            style.fontFamily = familyOf(raw);
        } else if (property == "text-align") {
            if (auto alignment = alignmentOf(value)) style.alignment = *alignment;
        }
    }
    return style;
}

UIFont WebPageStyle::font() const {
    // A named family gets its bold face by suffix, such as "Helvetica-Bold".
    if (!fontFamily.empty()) return UIFont::fontWithName(fontFamily + (bold ? "-Bold" : ""), fontSize);
    return bold ? UIFont::boldSystemFontOfSize(fontSize) : UIFont::systemFontOfSize(fontSize);
}

}  // namespace velora::platform::ui
