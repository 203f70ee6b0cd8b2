/*
 * Paints the first-run guide's pictures: full pages and the separate indicator dot.
 * drawGuidePicture chooses by kind; for a page it turns the name's last digit into a number from 1
 * to kPages, which then selects both the tint and the text. The indicator takes its position from
 * the same firstDotX as the page dots, so the two pictures line up when one is laid over the
 * other.
 */
#include "tools/resource-images/GuideArtwork.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/Gradient.h"
#include "platform/graphics/StringDrawing.h"

namespace velora::tools {
namespace {

using namespace velora::platform::graphics;

constexpr int kPages = 4;
// The indicator's step: the guide moves it this far a page.
constexpr double kDotStep = 43;
constexpr double kDotRadius = 7;
constexpr double kDotsY = 720;
constexpr CGRect kStartLabel{{728, 580}, {230, 100}};

struct PageText {
    const char* title;
    const char* line;
};

constexpr PageText kPageTexts[kPages] = {
    {"欢迎使用 Velora 云存储", "照片、音乐、文档，随时随地都在身边"},
    {"照片自动备份", "新拍的照片自动上传到云端，不占平板空间"},
    {"文件随处可取", "在平板上浏览、下载云端的音乐、视频和文档"},
    {"一切就绪", "点击“开始体验”，开启您的云存储"},
};

// Blends the page's colour towards white: lightness 0 keeps the table's value and 1 gives white,
// so 0.6 at lightness 0.25 becomes 0.6 + 0.4 * 0.25 = 0.7. The page counts from 1 and must not
// exceed the table's rows.
Color pageTint(int page, double lightness) {
    static const double kTints[][3] = {{0.0, 0.6, 0.9}, {0.1, 0.58, 0.55}, {0.35, 0.45, 0.58}, {0.0, 0.5, 0.8}};
    const double* tint = kTints[page - 1];
    auto mix = [lightness](double channel) { return channel + (1 - channel) * lightness; };
    return Color::rgb(mix(tint[0]), mix(tint[1]), mix(tint[2]));
}

// The first page dot's centre; the others follow kDotStep apart.
double firstDotX(CGSize size) { return size.width / 2 - kDotStep * (kPages - 1) / 2; }

void drawDot(GraphicsContext& context, double x, Color color) {
    context.setFillColor(color);
    context.addArc(x, kDotsY, kDotRadius, 0, 2 * std::numbers::pi, 0);
    context.fillPath();
}

// Centres across only; top is the text's upper edge, and the fill colour must be set beforehand.
void drawCentredText(GraphicsContext& context, const std::string& text, double centreX, double top, const Font& font) {
    const CGSize size = StringDrawing::sizeWithFont(text, font);
    StringDrawing::drawAtPoint(context, text, {centreX - size.width / 2, top}, font);
}

void drawStartLabel(GraphicsContext& context, int page) {
    context.saveGState();
    context.addRoundedRect(kStartLabel, 14);
    context.clip();
    context.drawLinearGradient(Gradient({pageTint(page, 0.25), pageTint(page, 0.0)}), {0, kStartLabel.origin.y},
                               {0, kStartLabel.origin.y + kStartLabel.size.height}, 0);
    // Lifts the clip, which would otherwise still bound whatever is drawn after the label.
    context.restoreGState();
    context.setFillColor(Color::white(1));
    const Font font = Font::boldSystemFont(30);
    // Measured here for its height, since drawCentredText leaves the vertical placing to its
    // caller.
    const CGSize size = StringDrawing::sizeWithFont("开始体验", font);
    drawCentredText(context, "开始体验", kStartLabel.origin.x + kStartLabel.size.width / 2,
                    kStartLabel.origin.y + (kStartLabel.size.height - size.height) / 2, font);
}

void drawPage(GraphicsContext& context, CGSize size, int page) {
    context.drawLinearGradient(Gradient({pageTint(page, 0.92), pageTint(page, 0.7)}), {0, 0}, {0, size.height}, 0);
    const PageText& text = kPageTexts[page - 1];
    context.setFillColor(pageTint(page, 0.0));
    drawCentredText(context, text.title, size.width / 2, 250, Font::boldSystemFont(48));
    context.setFillColor(Color::white(0.3));
    drawCentredText(context, text.line, size.width / 2, 340, Font::systemFont(24));
    for (int dot = 0; dot < kPages; ++dot) drawDot(context, firstDotX(size) + dot * kDotStep, Color::white(0.75));
    if (page == kPages) drawStartLabel(context, page);
}

// Keeps the table lookups in range: "guide3" gives 3, while an empty name, "guide0" or a name
// ending in a letter gives 1.
int pageNumberOf(const std::string& name) {
    const int number = name.empty() ? 1 : name.back() - '0';
    return number >= 1 && number <= kPages ? number : 1;
}

}  // namespace

bool isGuideKind(const std::string& kind) { return kind == "guidepage" || kind == "guideindicator"; }

void drawGuidePicture(GraphicsContext& context, CGSize size, const std::string& name, const std::string& kind) {
    // Any kind but "guidepage" draws the indicator, so callers ask isGuideKind first.
    if (kind == "guidepage") drawPage(context, size, pageNumberOf(name));
    else drawDot(context, firstDotX(size), pageTint(1, 0.0));
}

}  // namespace velora::tools
