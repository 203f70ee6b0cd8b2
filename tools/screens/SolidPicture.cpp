/*
 * Fills a bitmap with one opaque colour and encodes it as PNG; a failed encoding gives empty
 * bytes.
 */
#include "tools/screens/SolidPicture.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngCodec.h"

namespace velora::screens {

Bytes SolidPicture::png(int width, int height, std::uint32_t rgb) {
    auto bitmap = graphics::Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        // The top byte is full alpha: 0x43a047 is stored as 0xff43a047.
        for (int x = 0; x < width; ++x) bitmap->row(y)[x] = 0xff000000u | rgb;
    }
    bitmap->markDirty();
    return PngCodec::encode(Image(std::move(bitmap))).value_or(Bytes{});
}

}  // namespace velora::screens
