/*
 * Paints the whole background in one pass from back to front: gradient, product texts, translucent
 * panel, then the labels and input boxes on it. Positions are fixed points, so only the gradient's
 * length follows the size passed in. The drawing helpers set the colours they need and leave them
 * set in the context, so a new step must choose its own.
 */
#include "tools/resource-images/SmsSignInArtwork.h"

#include "platform/graphics/Gradient.h"
#include "platform/graphics/StringDrawing.h"

namespace velora::tools {
namespace {

using namespace velora::platform::graphics;

// The screen's own frames (the form lays its controls out at these).
constexpr CGRect kPanel{{450, 160}, {480, 360}};
constexpr CGRect kReturnArea{{525, 220}, {200, 45}};
constexpr CGRect kMobileNumberBox{{565, 313}, {316, 50}};
constexpr CGRect kCodeBox{{565, 370}, {168, 50}};

// Takes 0xRRGGBB. The shift binds tighter than the mask, so 0x0099E6 gives 0, 153 / 255 = 0.6 and
// 230 / 255, about 0.9.
Color rgb(unsigned value) {
    return Color::rgb((value >> 16 & 0xff) / 255.0, (value >> 8 & 0xff) / 255.0, (value & 0xff) / 255.0);
}

void drawText(GraphicsContext& context, const std::string& text, CGPoint origin, const Font& font, Color color) {
    context.setFillColor(color);
    StringDrawing::drawAtPoint(context, text, origin, font);
}

// Centred vertically in `rect`, from its left edge plus `inset`.
void drawTextIn(GraphicsContext& context, const std::string& text, CGRect rect, double inset, const Font& font,
                Color color) {
    const CGSize size = StringDrawing::sizeWithFont(text, font);
    drawText(context, text, {rect.origin.x + inset, rect.origin.y + (rect.size.height - size.height) / 2}, font,
             color);
}

void drawBox(GraphicsContext& context, CGRect box) {
    context.setFillColor(Color::white(1));
    context.addRoundedRect(box, 6);
    context.fillPath();
    context.setStrokeColor(rgb(0xB8C7D3));
    context.setLineWidth(1);
    // The path runs half a point inside the box, so that the one-point line stays within the white
    // fill: at the left edge 565 it is centred on 565.5 and covers 565 to 566.
    context.addRoundedRect({{box.origin.x + 0.5, box.origin.y + 0.5}, {box.size.width - 1, box.size.height - 1}}, 6);
    context.strokePath();
}

void drawReturnLabel(GraphicsContext& context) {
    const Color blue = rgb(0x0099E6);
    context.setStrokeColor(blue);
    context.setLineWidth(2.5);
    const double middle = kReturnArea.origin.y + kReturnArea.size.height / 2;
    // With the middle at 220 + 22.5 = 242.5, the arrow runs from (543, 234.5) to its tip at (535,
    // 242.5) and back to (543, 250.5). The label starts at 551, clear of it.
    context.moveToPoint(kReturnArea.origin.x + 18, middle - 8);
    context.addLineToPoint(kReturnArea.origin.x + 10, middle);
    context.addLineToPoint(kReturnArea.origin.x + 18, middle + 8);
    context.strokePath();
    drawTextIn(context, "返回账号登录", kReturnArea, 26, Font::systemFont(18), blue);
}

}  // namespace

void drawSmsSignInBackground(GraphicsContext& context, CGSize size) {
    context.drawLinearGradient(Gradient({rgb(0xDCEFFA), rgb(0x9CCDEB)}), {0, 0}, {0, size.height}, 0);
    drawText(context, "Velora 云存储", {90, 290}, Font::boldSystemFont(40), rgb(0x0B5F8A));
    drawText(context, "一个手机号，随时取回您的文件", {92, 350}, Font::systemFont(18), rgb(0x2F5D75));
    context.setFillColor(Color::white(1, 0.92));
    context.addRoundedRect(kPanel, 14);
    context.fillPath();
    drawText(context, "短信动态密码登录", {kPanel.origin.x + 30, 180}, Font::boldSystemFont(24), rgb(0x1E3A4C));
    drawReturnLabel(context);
    const Font caption = Font::systemFont(17);
    // The captions borrow the top and height of their boxes to stay level with them, and their
    // area ends at 560, before the boxes begin at 565.
    drawTextIn(context, "手机号", {{470, kMobileNumberBox.origin.y}, {90, kMobileNumberBox.size.height}}, 0, caption,
               rgb(0x45606F));
    drawTextIn(context, "动态密码", {{470, kCodeBox.origin.y}, {90, kCodeBox.size.height}}, 0, caption,
               rgb(0x45606F));
    drawBox(context, kMobileNumberBox);
    drawBox(context, kCodeBox);
}

}  // namespace velora::tools
