#pragma once

#include <optional>
#include <string_view>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The box a thumbnail request's "size" asks a picture to fit into: "small"
// (160 x 160), "big" (1024 x 1024) or "WxH" with both sides 16 to 2048, as
// the service hands out. Anything else names no box.
struct ThumbnailSize {
    static constexpr int kSmallSide = 160;
    static constexpr int kBigSide = 1024;
    static constexpr int kMinimumSide = 16;
    static constexpr int kMaximumSide = 2048;

    int width = 0;
    int height = 0;

    static std::optional<ThumbnailSize> parse(std::string_view text);
    bool operator==(const ThumbnailSize&) const = default;
};

}  // namespace velora::testserver
