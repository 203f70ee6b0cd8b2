#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The picture of a picture code: its digits drawn dark on a pale ground, as
// a PNG of kWidth x kHeight pixels. Any thread.
class PictureCodeImage {
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 35;

    // Empty when the picture cannot be drawn.
    static Bytes png(const std::string& digits);
};

}  // namespace velora::testserver
