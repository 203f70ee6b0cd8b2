/*
 * Parses a thumbnail size from either a fixed name or two numbers around an "x", giving nothing if
 * either number is malformed or out of range.
 */
#include "testserver/ThumbnailSize.h"

#include <charconv>

namespace velora::testserver {

namespace {

std::optional<int> side(std::string_view digits) {
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first non-digit, so the end must be checked: "160x90x2"
    // splits into "160" and "90x2", and the second is refused.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    if (value < ThumbnailSize::kMinimumSide || value > ThumbnailSize::kMaximumSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ThumbnailSize> ThumbnailSize::parse(std::string_view text) {
    if (text == "small") return ThumbnailSize{kSmallSide, kSmallSide};
    if (text == "big") return ThumbnailSize{kBigSide, kBigSide};
    auto cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    auto width = side(text.substr(0, cross));
    auto height = side(text.substr(cross + 1));
    if (!width || !height) return std::nullopt;
    return ThumbnailSize{*width, *height};
}

}  // namespace velora::testserver
