#include "tools/resource-images/SignInArtwork.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/StringDrawing.h"
#include "tools/resource-images/ArtworkShapes.h"

namespace velora::tools {
namespace {

using namespace velora::platform::graphics;

// The screen lays its clear controls over these places (points of the form,
// which fills the application's frame below the status bar).
constexpr CGRect kNumberBox{{573, 305}, {295, 40}};
constexpr CGRect kPasswordBox{{573, 365}, {295, 40}};
constexpr CGRect kSmsSignInButton{{738, 220}, {147, 45}};
constexpr CGRect kFormCard{{540, 200}, {370, 330}};
// Under the remember label (dark grey) and the recovery button (black).
constexpr CGRect kOptionsBand{{552, 466}, {346, 54}};

Color blue(double lightness) {
    auto mix = [lightness](double channel) { return channel + (1 - channel) * lightness; };
    return Color::rgb(mix(0.0), mix(0.42), mix(0.72));
}

void drawTextCentredIn(GraphicsContext& context, const std::string& text, CGRect rect, const Font& font, Color colour) {
    const CGSize size = StringDrawing::sizeWithFont(text, font);
    context.setFillColor(colour);
    StringDrawing::drawAtPoint(context, text,
                               {rect.origin.x + (rect.size.width - size.width) / 2,
                                rect.origin.y + (rect.size.height - size.height) / 2},
                               font);
}

CGRect outset(CGRect rect, double by) {
    return {{rect.origin.x - by, rect.origin.y - by}, {rect.size.width + 2 * by, rect.size.height + 2 * by}};
}

// The blue ground, the product's name on the left, a translucent card
// behind the form, white input boxes under the two fields, the label of the
// SMS sign-in under its clear button and a pale band under the dark texts
// of the card's foot.
void drawFormBackground(GraphicsContext& context, CGSize size) {
    fillWithGradient(context, {{0, 0}, size}, 0, blue(0.3), blue(0.05));
    drawTextCentredIn(context, "Velora 云存储", {{90, 300}, {380, 60}}, Font::boldSystemFont(44), Color::white(1));
    drawTextCentredIn(context, "随时随地，珍藏每一刻", {{90, 370}, {380, 30}}, Font::systemFont(20), Color::white(1, 0.85));

    context.setFillColor(Color::white(1, 0.18));
    context.addRoundedRect(kFormCard, 12);
    context.fillPath();
    for (const CGRect& box : {kNumberBox, kPasswordBox}) {
        fillWithGradient(context, outset(box, 2), 6, Color::white(1), Color::white(0.96));
        outline(context, outset(box, 2), 6, blue(0.55));
    }
    fillWithGradient(context, kOptionsBand, 8, Color::white(0.97), Color::white(0.92));
    fillWithGradient(context, kSmsSignInButton, 8, Color::white(1, 0.3), Color::white(1, 0.15));
    outline(context, kSmsSignInButton, 8, Color::white(1, 0.8));
    drawTextCentredIn(context, "短信登录", kSmsSignInButton, Font::systemFont(19), Color::white(1));
}

// A pale rounded panel with its title above the code field.
void drawCodePanel(GraphicsContext& context, CGSize size) {
    const CGRect rect{{0, 0}, size};
    fillWithGradient(context, rect, 10, Color::white(0.99), Color::white(0.9));
    outline(context, rect, 10, blue(0.3));
    drawTextCentredIn(context, "请输入图中的验证码", {{0, 16}, {size.width, 30}}, Font::boldSystemFont(18),
                    Color::white(0.2));
}

// A round radio: an empty ring, with a dot when on.
void drawRadio(GraphicsContext& context, CGSize size, bool on) {
    const double radius = std::min(size.width, size.height) / 2 - 3;
    const CGPoint centre{size.width / 2, size.height / 2};
    context.setFillColor(Color::white(1));
    context.addArc(centre.x, centre.y, radius, 0, 2 * std::numbers::pi, 0);
    context.fillPath();
    context.setStrokeColor(Color::white(0.45));
    context.setLineWidth(2);
    context.addArc(centre.x, centre.y, radius, 0, 2 * std::numbers::pi, 0);
    context.strokePath();
    if (!on) return;
    context.setFillColor(blue(0.0));
    context.addArc(centre.x, centre.y, radius * 0.55, 0, 2 * std::numbers::pi, 0);
    context.fillPath();
}

// A raised button face with its label: "确定" or "取消" by the name.
void drawLabelledButton(GraphicsContext& context, CGSize size, const std::string& name) {
    const CGRect rect{{0, 0}, size};
    const bool confirm = name.find("SURE") != std::string::npos;
    const Color top = confirm ? blue(0.15) : Color::white(0.45);
    const Color bottom = confirm ? blue(0.0) : Color::white(0.3);
    fillWithGradient(context, rect, 8, top, bottom);
    outline(context, rect, 8, confirm ? blue(0.0) : Color::white(0.4));
    drawTextCentredIn(context, confirm ? "确定" : "取消", rect, Font::systemFont(20), Color::white(1));
}

}  // namespace

bool isSignInKind(const std::string& kind) {
    return kind == "signinbg" || kind == "codepanel" || kind == "radio" || kind == "labelbutton";
}

void drawSignInPicture(GraphicsContext& context, CGSize size, const std::string& name, const std::string& kind) {
    if (kind == "signinbg") drawFormBackground(context, size);
    else if (kind == "codepanel") drawCodePanel(context, size);
    else if (kind == "radio") drawRadio(context, size, name.ends_with("On"));
    else drawLabelledButton(context, size, name);
}

}  // namespace velora::tools
