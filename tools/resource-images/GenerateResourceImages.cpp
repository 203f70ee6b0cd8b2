// Draws the pictures of the resource folder from tools/resource-images/images.txt:
//   generate_resource_images <images.txt> <resource folder>
// Each line names a picture, its size in pixels and its kind; the drawing is
// a plain function of those, so running it again gives the same files. The
// pictures are committed; run this (the resource_images target) after
// changing the list.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/StringDrawing.h"
#include "tools/resource-images/ArtworkShapes.h"
#include "tools/resource-images/CollageArtwork.h"
#include "tools/resource-images/GuideArtwork.h"
#include "tools/resource-images/IconGlyphs.h"
#include "tools/resource-images/SignInArtwork.h"
#include "tools/resource-images/SmsSignInArtwork.h"

namespace {

using namespace velora::platform::graphics;
using velora::platform::graphics::CGPoint;
using velora::platform::graphics::CGRect;
using velora::platform::graphics::CGSize;
using velora::tools::drawGlyph;
using velora::tools::fillWithGradient;
using velora::tools::nameHas;
using velora::tools::outline;

struct Picture {
    std::string name;
    double width = 0;
    double height = 0;
    std::string kind;
};

// How much deeper a tint is under white text (bars, buttons, headers, the
// lists of white names): enough that the text stands out 3:1 and more.
constexpr double kUnderWhiteText = 0.78;

// A calm tint per picture: the application's blue, a slate and a teal,
// chosen by the name so that neighbours differ; `depth` below 1 darkens it
// before `lightness` mixes in white.
Color tintOf(const std::string& name, double lightness, double depth = 1) {
    static const double kTints[][3] = {{0.0, 0.6, 0.9}, {0.35, 0.45, 0.58}, {0.1, 0.58, 0.55}, {0.85, 0.45, 0.2}};
    // A picture named for red (the transfer count's badge) is red.
    static const double kRed[3] = {0.85, 0.12, 0.1};
    std::size_t hash = 0;
    for (char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    const double* tint = name.starts_with("red") ? kRed : kTints[hash % 4];
    auto mix = [lightness, depth](double channel) { return channel * depth + (1 - channel * depth) * lightness; };
    return Color::rgb(mix(tint[0]), mix(tint[1]), mix(tint[2]));
}

// `tint` names the tint (the picture's own name, as a rule). Deep under
// white text, pale otherwise.
void drawBackground(GraphicsContext& context, const Picture& picture, bool deep, const std::string& tint) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    if (deep) fillWithGradient(context, rect, 0, tintOf(tint, 0.12, kUnderWhiteText), tintOf(tint, 0, kUnderWhiteText));
    else fillWithGradient(context, rect, 0, tintOf(tint, 0.9), tintOf(tint, 0.75));
    if (picture.width > 2 && picture.height > 2) {
        outline(context, rect, 0, deep ? tintOf(tint, 0, kUnderWhiteText * 0.75) : tintOf(tint, 0.55));
    }
}

// A bar under dark and grey text: paler than a pale background, so that a
// mid grey stands out 3:1 down to its foot.
void drawPaleBar(GraphicsContext& context, const Picture& picture) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    fillWithGradient(context, rect, 0, tintOf(picture.name, 0.95), tintOf(picture.name, 0.84));
    outline(context, rect, 0, tintOf(picture.name, 0.55));
}

// Under a white title: deep, and deeper still while pressed.
void drawButton(GraphicsContext& context, const Picture& picture) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    const double radius = std::min(8.0, picture.height / 3);
    const bool pressed = nameHas(picture.name, {"on", "hover", "press", "sure"});
    const double depth = pressed ? kUnderWhiteText * 0.8 : kUnderWhiteText;
    fillWithGradient(context, rect, radius, tintOf(picture.name, 0.15, depth), tintOf(picture.name, 0, depth));
    outline(context, rect, radius, tintOf(picture.name, 0, depth * 0.75));
}

// A bar's button under a white title: a raised face in the slate of the
// bars, dark enough for the title to read, darker still while pressed.
void drawTitleButton(GraphicsContext& context, const Picture& picture, bool pressed) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    const double radius = std::min(8.0, picture.height / 3);
    fillWithGradient(context, rect, radius, tintOf("slate", pressed ? 0.0 : 0.25), tintOf("slate", 0.0));
    outline(context, rect, radius, Color::rgb(0.2, 0.25, 0.32));
}

void drawIcon(GraphicsContext& context, const Picture& picture) {
    const double side = std::min(picture.width, picture.height);
    const CGRect tile{{(picture.width - side) / 2, (picture.height - side) / 2}, {side, side}};
    fillWithGradient(context, tile, side / 5, tintOf(picture.name, 0.3), tintOf(picture.name, 0.0));
    drawGlyph(context, picture.name, tile, std::max(1.5, side / 14) / side);
}

// The transfer badges ("UPDOWNLOADER_UPLOAD_..." and "..._DOWNLOAD_...")
// take the colour of their direction, that of the row's progress bar
// (blue down, green up), and their glyph from the rest of the name, so that
// a running upload shows an arrow up.
constexpr const char* kTransferBadgePrefix = "UPDOWNLOADER_";

Color badgeTint(const std::string& name, double lightness) {
    const bool up = name.starts_with(std::string(kTransferBadgePrefix) + "UPLOAD");
    const double tint[3] = {up ? 77 / 255.0 : 0.0, up ? 185 / 255.0 : 0.6, up ? 57 / 255.0 : 0.9};
    auto mix = [lightness](double channel) { return channel + (1 - channel) * lightness; };
    return Color::rgb(mix(tint[0]), mix(tint[1]), mix(tint[2]));
}

// A transfer's state badge for a corner of a list row's icon: a round tile
// with its glyph in the picture's top left, clear of the row's top edge,
// the rest of the picture clear.
void drawBadge(GraphicsContext& context, const Picture& picture) {
    const double side = std::min(picture.width, picture.height) * 0.64;
    const double margin = std::min(picture.width, picture.height) * 0.08;
    const CGRect tile{{margin, margin}, {side, side}};
    fillWithGradient(context, tile, side / 2, badgeTint(picture.name, 0.25), badgeTint(picture.name, 0.0));
    context.setStrokeColor(Color::white(1));
    context.setLineWidth(std::max(1.0, side / 14));
    context.addRoundedRect(tile, side / 2);
    context.strokePath();
    drawGlyph(context, picture.name.substr(std::string_view(kTransferBadgePrefix).size()), tile, 0.1);
}

// A movie's mark, laid over its thumbnail at the thumbnail's size: a white
// play sign on a translucent dark disc in the middle, the rest clear, so
// that the thumbnail shows around and through it.
void drawPlayBadge(GraphicsContext& context, const Picture& picture) {
    const double side = std::min(picture.width, picture.height) * 0.6;
    const CGRect disc{{(picture.width - side) / 2, (picture.height - side) / 2}, {side, side}};
    context.setFillColor(Color::white(0, 0.45));
    context.addArc(disc.origin.x + side / 2, disc.origin.y + side / 2, side / 2, 0, 2 * M_PI, 0);
    context.fillPath();
    drawGlyph(context, "play", disc, 0.1);
}

// The track of a two-state switch: a sunken rounded bar, one pixel clear at
// the top, which the switch cuts off.
void drawSwitchTrack(GraphicsContext& context, const Picture& picture) {
    const CGRect track{{0.5, 1.5}, {picture.width - 1, picture.height - 2}};
    const double radius = track.size.height / 2;
    // Deep: buttons with white titles use it as their face too.
    fillWithGradient(context, track, radius, Color::white(0.5), Color::white(0.4));
    outline(context, track, radius, Color::white(0.3));
}

// The knob of a two-state switch: a raised rounded face over the left half
// of the picture with the name's glyph, the right half clear; the switch
// slides it over the half of the state. It sits a pixel lower than the
// track, which holds it.
void drawSwitchKnob(GraphicsContext& context, const Picture& picture) {
    const CGRect knob{{1.5, 2.5}, {picture.width / 2 - 3, picture.height - 4}};
    const double radius = knob.size.height / 2;
    fillWithGradient(context, knob, radius, tintOf(picture.name, 0.45), tintOf(picture.name, 0.1));
    outline(context, knob, radius, tintOf(picture.name, 0.0));
    const double side = knob.size.height;
    drawGlyph(context, picture.name, {{knob.origin.x + (knob.size.width - side) / 2, knob.origin.y}, {side, side}}, 0.08);
}

// A tab's face: pale and tinted while its tab is chosen ("_01"), under a
// black title; a dark slate otherwise, under a light grey one.
void drawTab(GraphicsContext& context, const Picture& picture) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    if (nameHas(picture.name, {"_01"})) {
        fillWithGradient(context, rect, 0, tintOf("tab", 0.75), tintOf("tab", 0.55));
    } else {
        fillWithGradient(context, rect, 0, Color::rgb(0.27, 0.31, 0.37), Color::rgb(0.22, 0.26, 0.31));
    }
    context.setFillColor(Color::white(0.65));
    context.fillRect({{0, picture.height - 1}, {picture.width, 1}});
}

// A list row: near white, a shade darker at the bottom.
void drawCell(GraphicsContext& context, const Picture& picture) {
    fillWithGradient(context, {{0, 0}, {picture.width, picture.height}}, 0, Color::white(1), Color::white(0.95));
}

// A transfer's row: near white under the black name in its upper part,
// near black under the grey state, sizes and speed below it.
void drawTransferCell(GraphicsContext& context, const Picture& picture) {
    const double split = std::round(picture.height * 20 / 44);
    fillWithGradient(context, {{0, 0}, {picture.width, split}}, 0, Color::white(1), Color::white(0.95));
    fillWithGradient(context, {{0, split}, {picture.width, picture.height - split}}, 0, Color::rgb(0.14, 0.16, 0.2),
                     Color::rgb(0.1, 0.12, 0.15));
}

// A box of white captions on its left and a blue link on its right: deep
// on the left, pale on the right, the link's side `lightShare` of its width.
void drawSplitPanel(GraphicsContext& context, const Picture& picture, double lightShare) {
    const double split = std::round(picture.width * (1 - lightShare));
    fillWithGradient(context, {{0, 0}, {split, picture.height}}, 0, tintOf(picture.name, 0.12, kUnderWhiteText),
                     tintOf(picture.name, 0, kUnderWhiteText));
    fillWithGradient(context, {{split, 0}, {picture.width - split, picture.height}}, 0, Color::white(0.98),
                     Color::white(0.92));
    outline(context, {{0, 0}, {picture.width, picture.height}}, 0, tintOf(picture.name, 0, kUnderWhiteText * 0.75));
}

// A screen with nothing to list: a pale background with the glyph of the
// name large in its middle.
void drawEmptyState(GraphicsContext& context, const Picture& picture) {
    fillWithGradient(context, {{0, 0}, {picture.width, picture.height}}, 0, Color::white(0.97), Color::white(0.9));
    const double side = std::min(picture.width, picture.height) / 2.5;
    const CGRect tile{{(picture.width - side) / 2, (picture.height - side) / 2}, {side, side}};
    fillWithGradient(context, tile, side / 2, tintOf(picture.name, 0.6), tintOf(picture.name, 0.45));
    drawGlyph(context, picture.name, tile, 0.06);
}

// An empty list's screen that offers an upload: a raised button face with an
// arrow up where the screen lays its clear upload button (363, 376, 144, 55
// of an 816 × 623 screen), under a smaller picture tile.
void drawUploadEmptyState(GraphicsContext& context, const Picture& picture) {
    fillWithGradient(context, {{0, 0}, {picture.width, picture.height}}, 0, Color::white(0.97), Color::white(0.9));
    const CGRect button{{picture.width * 363 / 816, picture.height * 376 / 623},
                        {picture.width * 144 / 816, picture.height * 55 / 623}};
    const double side = std::min(picture.width, picture.height) / 4;
    const CGRect tile{{button.origin.x + (button.size.width - side) / 2, picture.height * 0.33}, {side, side}};
    fillWithGradient(context, tile, side / 2, tintOf("photo", 0.6), tintOf("photo", 0.45));
    drawGlyph(context, "photo", tile, 0.06);
    const double radius = std::min(8.0, button.size.height / 3);
    fillWithGradient(context, button, radius, tintOf("upload", 0.5), tintOf("upload", 0.15));
    outline(context, button, radius, tintOf("upload", 0.0));
    const double arrow = button.size.height;
    drawGlyph(context, "up", {{button.origin.x + (button.size.width - arrow) / 2, button.origin.y}, {arrow, arrow}}, 0.08);
}

// A section's divider: clear, with a soft rule across its middle, so that
// a header of it reads as a gap rather than a bar.
void drawDivider(GraphicsContext& context, const Picture& picture) {
    const double rule = std::max(1.0, picture.height / 11);
    const CGRect line{{picture.width * 0.04, (picture.height - rule) / 2}, {picture.width * 0.92, rule}};
    context.setFillColor(Color::white(0.55, 0.6));
    context.fillRect(line);
}

// A flat tint that tiles without seams (a bar's filling).
void drawFill(GraphicsContext& context, const Picture& picture) {
    context.setFillColor(tintOf(picture.name, 0.55));
    context.fillRect({{0, 0}, {picture.width, picture.height}});
}

void drawLine(GraphicsContext& context, const Picture& picture) {
    context.setFillColor(Color::white(0.72));
    context.fillRect({{0, 0}, {picture.width, picture.height}});
}

// A rounded outline in the picture's tint, clear inside: a frame laid over
// a picture.
void drawFrame(GraphicsContext& context, const Picture& picture) {
    context.setLineWidth(2);
    context.setStrokeColor(tintOf(picture.name, 0.0));
    context.addRoundedRect({{1, 1}, {picture.width - 2, picture.height - 2}}, 4);
    context.strokePath();
}

// A white box with a rounded grey edge, under grey captions.
void drawWhiteBox(GraphicsContext& context, const Picture& picture) {
    const CGRect rect{{0, 0}, {picture.width, picture.height}};
    fillWithGradient(context, rect, 8, Color::white(1), Color::white(1));
    outline(context, rect, 8, Color::white(0.75));
}

// The asset grid's mark: a translucent white wash over the photo, so it
// still shows, with a white tick on a blue disc in the bottom right corner.
void drawMarkOverlay(GraphicsContext& context, const Picture& picture) {
    const double side = std::min(picture.width, picture.height);
    context.setFillColor(Color::white(1, 0.35));
    context.fillRect({{0, 0}, {picture.width, picture.height}});
    const double radius = side * 0.16;
    const double x = picture.width - radius - 4;
    const double y = picture.height - radius - 4;
    context.setFillColor(Color::rgb(0.16, 0.45, 0.86));
    context.addArc(x, y, radius, 0, 2 * M_PI, 0);
    context.fillPath();
    context.setStrokeColor(Color::white(1));
    context.setLineWidth(2);
    context.moveToPoint(x - radius * 0.5, y);
    context.addLineToPoint(x - radius * 0.1, y + radius * 0.4);
    context.addLineToPoint(x + radius * 0.5, y - radius * 0.4);
    context.strokePath();
}

// The picture share screen's background: the grey ground, the white panels
// of the text and of the targets, the targets' separators and labels, where
// the screen lays them out when it builds them itself.
void drawSharePanel(GraphicsContext& context, const Picture& picture) {
    const auto hex = [](unsigned rgb) {
        return Color::rgb((rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    };
    context.setFillColor(hex(0xE4E8EB));
    context.fillRect({{0, 0}, {picture.width, picture.height}});
    context.setFillColor(Color::white(1));
    for (const CGRect& panel : {CGRect{{221, 14}, {545, 180}}, CGRect{{221, 225}, {545, 120}}}) {
        context.addRoundedRect(panel, 7);
        context.fillPath();
    }
    context.setFillColor(hex(0xDFDFDF));
    context.fillRect({{222, 267}, {543, 1}});
    context.fillRect({{222, 306}, {543, 1}});
    context.setFillColor(Color::white(0));
    const Font font = Font::systemFont(17);
    const std::pair<const char*, CGRect> labels[] = {{"分享到:", {{229, 195}, {70, 30}}},
                                                     {"Kelvara微博", {{241, 233}, {80, 30}}},
                                                     {"新浪微博", {{241, 271}, {80, 30}}},
                                                     {"腾讯微博", {{242, 307}, {70, 30}}}};
    for (const auto& [text, frame] : labels) {
        const CGSize size = StringDrawing::sizeWithFont(text, font);
        StringDrawing::drawAtPoint(context, text, {frame.origin.x, frame.origin.y + (frame.size.height - size.height) / 2},
                                   font);
    }
}

// The application's mark: a white cloud on a rounded tile of the
// application's blue, with a deep blue "V" in the cloud.
void drawLogo(GraphicsContext& context, const Picture& picture) {
    const double side = std::min(picture.width, picture.height);
    const CGRect tile{{(picture.width - side) / 2, (picture.height - side) / 2}, {side, side}};
    fillWithGradient(context, tile, side / 5, Color::rgb(0.2, 0.68, 0.95), Color::rgb(0.0, 0.45, 0.75));
    const auto at = [&tile, side](double x, double y) { return CGPoint{tile.origin.x + x * side, tile.origin.y + y * side}; };
    context.setFillColor(Color::white(1));
    for (const auto& [x, y, radius] : {std::tuple{0.33, 0.56, 0.15}, {0.52, 0.45, 0.2}, {0.7, 0.57, 0.13}}) {
        const CGPoint centre = at(x, y);
        context.addArc(centre.x, centre.y, radius * side, 0, 2 * M_PI, 0);
        context.fillPath();
    }
    context.addRoundedRect({at(0.18, 0.55), {0.66 * side, 0.16 * side}}, 0.08 * side);
    context.fillPath();
    context.setStrokeColor(Color::rgb(0.0, 0.35, 0.62));
    context.setLineWidth(0.07 * side);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    const CGPoint left = at(0.42, 0.4), bottom = at(0.51, 0.62), right = at(0.6, 0.4);
    context.moveToPoint(left.x, left.y);
    context.addLineToPoint(bottom.x, bottom.y);
    context.addLineToPoint(right.x, right.y);
    context.strokePath();
}

std::vector<Picture> readList(const std::string& path) {
    std::vector<Picture> pictures;
    std::ifstream list(path);
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Picture picture;
        std::getline(fields, picture.name, '\t');
        fields >> picture.width >> picture.height >> picture.kind;
        if (!fields || picture.width <= 0 || picture.height <= 0) {
            throw std::runtime_error("bad line in " + path + ": " + line);
        }
        pictures.push_back(picture);
    }
    return pictures;
}

bool draw(const Picture& picture, const std::filesystem::path& folder) {
    auto bitmap = BitmapContext::create({picture.width, picture.height});
    if (!bitmap) return false;
    GraphicsContext& context = bitmap->context();
    if (picture.kind == "background") drawBackground(context, picture, picture.height <= 60, picture.name);
    // A large ground under white text (a header, a list of white names).
    else if (picture.kind == "deepbackground") drawBackground(context, picture, true, picture.name);
    // A bar under dark text, grey text among it.
    else if (picture.kind == "palebackground") drawPaleBar(context, picture);
    // A warning's strip under orange text: deep brown, for no pale ground
    // lets that orange stand out 3:1.
    else if (picture.kind == "warningstrip") fillWithGradient(context, {{0, 0}, {picture.width, picture.height}}, 0,
                                                                Color::rgb(0.27, 0.19, 0.11), Color::rgb(0.21, 0.14, 0.08));
    // A player's strip in the slate of the bars, under white text.
    else if (picture.kind == "strip") drawBackground(context, picture, true, "slate");
    else if (picture.kind == "button") drawButton(context, picture);
    else if (picture.kind == "titlebutton" || picture.kind == "titlebuttondown") {
        drawTitleButton(context, picture, picture.kind == "titlebuttondown");
    }
    else if (picture.kind == "icon") drawIcon(context, picture);
    else if (picture.kind == "line") drawLine(context, picture);
    else if (picture.kind == "tab") drawTab(context, picture);
    else if (picture.kind == "cell") drawCell(context, picture);
    else if (picture.kind == "transfercell") drawTransferCell(context, picture);
    // The contacts' counts box: the link from 170 of its 300 points.
    else if (picture.kind == "countsbox") drawSplitPanel(context, picture, 130.0 / 300);
    else if (picture.kind == "empty") drawEmptyState(context, picture);
    else if (picture.kind == "uploadempty") drawUploadEmptyState(context, picture);
    else if (picture.kind == "badge") drawBadge(context, picture);
    else if (picture.kind == "playbadge") drawPlayBadge(context, picture);
    else if (picture.kind == "divider") drawDivider(context, picture);
    else if (picture.kind == "fill") drawFill(context, picture);
    else if (picture.kind == "switchtrack") drawSwitchTrack(context, picture);
    else if (picture.kind == "switchknob") drawSwitchKnob(context, picture);
    else if (picture.kind == "sharepanel") drawSharePanel(context, picture);
    else if (picture.kind == "frame") drawFrame(context, picture);
    else if (picture.kind == "whitebox") drawWhiteBox(context, picture);
    else if (picture.kind == "logo") drawLogo(context, picture);
    else if (velora::tools::isCollageKind(picture.kind)) {
        velora::tools::drawCollagePicture(context, {picture.width, picture.height}, picture.name, picture.kind);
    }
    else if (velora::tools::isGuideKind(picture.kind)) {
        velora::tools::drawGuidePicture(context, {picture.width, picture.height}, picture.name, picture.kind);
    }
    else if (velora::tools::isSignInKind(picture.kind)) {
        velora::tools::drawSignInPicture(context, {picture.width, picture.height}, picture.name, picture.kind);
    }
    else if (picture.kind == "markoverlay") drawMarkOverlay(context, picture);
    else if (picture.kind == "smssignin") velora::tools::drawSmsSignInBackground(context, {picture.width, picture.height});
    // Nothing at all: a place that shows no picture.
    else if (picture.kind != "clear") return false;
    auto image = bitmap->image();
    auto png = image ? PngCodec::encode(*image) : std::nullopt;
    if (!png) return false;
    const std::filesystem::path file = folder / (picture.name + ".png");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_resource_images <images.txt> <resource folder>\n";
        return 2;
    }
    try {
        int failed = 0;
        for (const Picture& picture : readList(argv[1])) {
            if (!draw(picture, argv[2])) {
                std::cerr << "could not draw " << picture.name << "\n";
                ++failed;
            }
        }
        return failed ? 1 : 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
