/*
 * Draws a short text centred on a filled bitmap and returns it as PNG bytes. A failure to create
 * the bitmap, take its image or encode it gives empty Bytes, so callers test for emptiness.
 */
#include "testserver/PictureCodeImage.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/StringDrawing.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

using namespace platform::graphics;

constexpr double kFontSize = 24;

}  // namespace

Bytes PictureCodeImage::png(const std::string& digits) {
    auto bitmap = BitmapContext::create({kWidth, kHeight}, true);
    if (!bitmap) return {};
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color::rgb(0.93, 0.95, 0.9));
    // The ground is painted before the text, which it would otherwise cover.
    context.fillRect({{0, 0}, {kWidth, kHeight}});
    const Font font = Font::boldSystemFont(kFontSize);
    const CGSize size = StringDrawing::sizeWithFont(digits, font);
    context.setFillColor(Color::rgb(0.15, 0.2, 0.35));
    // Half the spare room goes to each side: a text 60 wide starts at x = (110 - 60) / 2 = 25. One
    // wider than the picture gets a negative x and is cut at both ends.
    StringDrawing::drawAtPoint(context, digits, {(kWidth - size.width) / 2, (kHeight - size.height) / 2}, font);
    const auto image = bitmap->image();
    const auto encoded = image ? PngCodec::encode(*image) : std::nullopt;
    return encoded ? *encoded : Bytes{};
}

}  // namespace velora::testserver
