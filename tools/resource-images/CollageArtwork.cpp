/*
 * Draws the collage pictures, choosing the routine by kind and the variant by name: a final digit
 * picks a frame, two digits pick a layout and "Red" picks a colour. The caller asks
 * isCollageKind() first and then calls drawCollagePicture(). The helpers set the colours and line
 * widths they need and do not restore them, so nothing should be assumed about the context's state
 * afterwards.
 */
#include "tools/resource-images/CollageArtwork.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "Classes/photos/collage/PuzzleLayoutTable.h"

namespace velora::tools {
namespace {

using namespace velora::platform::graphics;

// The frame's number, 1 to 5, from "01" to "05" or "xiangkuang_1" to "_5".
int frameNumberOf(const std::string& name) {
    // Only the last character counts: "xiangkuang_3" gives 3. An empty name, or an ending outside
    // 1 to 5, falls back to 1, which keeps the index in frameTint() within its table.
    const int number = name.empty() ? 1 : name.back() - '0';
    return number >= 1 && number <= 5 ? number : 1;
}

Color frameTint(int number) {
    static const double kTints[][3] = {
        {0.0, 0.6, 0.9}, {0.86, 0.45, 0.2}, {0.2, 0.62, 0.38}, {0.72, 0.3, 0.55}, {0.55, 0.45, 0.3}};
    // Needs a number from 1 to 5, as frameNumberOf() returns; there is no check here.
    const double* tint = kTints[number - 1];
    return Color::rgb(tint[0], tint[1], tint[2]);
}

// A band of `width` around the rectangle, in the frame's tint, with a light
// inner rule and a decoration of its own: dots, diamonds, corner blocks,
// dashes or rings along the band.
void drawBorder(GraphicsContext& context, CGSize size, double width, int number) {
    const Color tint = frameTint(number);
    context.setFillColor(tint);
    // The four bands overlap at the corners, which does not show because the tint is opaque.
    context.fillRect({{0, 0}, {size.width, width}});
    context.fillRect({{0, size.height - width}, {size.width, width}});
    context.fillRect({{0, 0}, {width, size.height}});
    context.fillRect({{size.width - width, 0}, {width, size.height}});
    context.setStrokeColor(Color::white(1, 0.8));
    context.setLineWidth(1);
    // Lies just inside the band. For width 6 on a size of 100 it runs from 6.5 to 93.5, so the
    // stroke fills the pixels right next to the bands, which end at 6 and begin at 94.
    context.strokeRect({{width + 0.5, width + 0.5}, {size.width - 2 * width - 1, size.height - 2 * width - 1}});

    context.setFillColor(Color::white(1, 0.9));
    // Both colours are set because some decorations are filled and the rings are stroked. The
    // rings also keep the line width of 1 set for the rule.
    context.setStrokeColor(Color::white(1, 0.9));
    const double mark = width / 3;
    const double step = width * 3;
    std::vector<CGPoint> centres;
    // With width 6 on a size of 100 the centres fall at 9, 27, 45, 63 and 81; the next, 99, is
    // past the limit of 94. The marks are counted from the left and top, so the gap at the far end
    // varies with the size.
    for (double x = width * 1.5; x < size.width - width; x += step) {
        centres.push_back({x, width / 2});
        centres.push_back({x, size.height - width / 2});
    }
    for (double y = width * 1.5; y < size.height - width; y += step) {
        centres.push_back({width / 2, y});
        centres.push_back({size.width - width / 2, y});
    }
    for (const CGPoint& c : centres) {
        switch (number) {
            case 1:
                context.addArc(c.x, c.y, mark, 0, 2 * std::numbers::pi, 0);
                context.fillPath();
                break;
            case 2:
                context.moveToPoint(c.x, c.y - mark);
                context.addLineToPoint(c.x + mark, c.y);
                context.addLineToPoint(c.x, c.y + mark);
                context.addLineToPoint(c.x - mark, c.y);
                context.closePath();
                context.fillPath();
                break;
            case 3: context.fillRect({{c.x - mark / 2, c.y - mark / 2}, {mark, mark}}); break;
            // The dash is horizontal on the side bands as well.
            case 4: context.fillRect({{c.x - mark, c.y - 0.5}, {2 * mark, 1}}); break;
            default:
                context.addArc(c.x, c.y, mark, 0, 2 * std::numbers::pi, 0);
                context.strokePath();
                break;
        }
    }
    context.setFillColor(Color::white(1));
    // Each block is `width` square and centred on an inner corner of the band: for width 6 on a
    // size of 100 it covers 3 to 9 at one end and 91 to 97 at the other. Drawn last, the blocks
    // lie over any mark that reaches them.
    for (const CGPoint& corner : {CGPoint{0, 0}, CGPoint{size.width - 2 * width, 0}, CGPoint{0, size.height - 2 * width},
                                  CGPoint{size.width - 2 * width, size.height - 2 * width}}) {
        context.addRoundedRect({{corner.x + width / 2, corner.y + width / 2}, {width, width}}, width / 4);
        context.fillPath();
    }
}

// A frame over the canvas: only its border shows, the photos through it.
void drawCollageFrame(GraphicsContext& context, CGSize size, const std::string& name) {
    drawBorder(context, size, 6, frameNumberOf(name));
}

// A frame's thumbnail: the border around a pale picture.
void drawFrameThumbnail(GraphicsContext& context, CGSize size, const std::string& name) {
    // The ground goes first, since the border is drawn over it.
    context.setFillColor(Color::white(0.92));
    context.fillRect({{0, 0}, size});
    drawBorder(context, size, 7, frameNumberOf(name));
}

// A layout icon: the canvas as a card, each tile of layout "<n><k>" on it.
void drawLayoutIcon(GraphicsContext& context, CGSize size, const std::string& name) {
    context.setFillColor(Color::white(1));
    context.addRoundedRect({{0.5, 0.5}, {size.width - 1, size.height - 1}}, 3);
    context.fillPath();
    context.setStrokeColor(Color::white(0.55));
    context.setLineWidth(1);
    context.addRoundedRect({{0.5, 0.5}, {size.width - 1, size.height - 1}}, 3);
    context.strokePath();
    // A name of any other length leaves the bare card.
    if (name.size() != 2) return;
    const auto layouts = app::PuzzleLayoutTable::layoutsFor(static_cast<std::size_t>(name[0] - '0'));
    // "32" takes the layouts for 3 and, counting from 1, the second of them, index 1. A second
    // character below '1' gives a negative number that turns into a huge index, which the next
    // test refuses along with those past the end.
    const auto index = static_cast<std::size_t>(name[1] - '1');
    if (index >= layouts.size()) return;
    const CGSize canvas = app::PuzzleLayoutTable::kCanvas.size;
    // Each axis has its own scale, so the tiles fill the icon even when its proportions differ
    // from the canvas's: a tile starting halfway across the canvas starts halfway across the icon.
    const double sx = size.width / canvas.width;
    const double sy = size.height / canvas.height;
    context.setFillColor(Color::rgb(0.55, 0.78, 0.93));
    context.setStrokeColor(Color::rgb(0.0, 0.45, 0.75));
    // Starts at 1: the layout's entry 0 is not drawn as a tile.
    for (std::size_t i = 1; i < layouts[index].size(); ++i) {
        const CGRect tile = platform::ui::CGRectFromString(layouts[index][i]);
        const CGRect shown{{tile.origin.x * sx, tile.origin.y * sy}, {tile.size.width * sx, tile.size.height * sy}};
        context.fillRect(shown);
        // The line width is still 1 from the card's edge, and the half-pixel inset keeps the
        // stroke within the tile, so neighbouring tiles do not draw over each other's edges.
        context.strokeRect({{shown.origin.x + 0.5, shown.origin.y + 0.5}, {shown.size.width - 1, shown.size.height - 1}});
    }
}

// A selection outline, stretched with caps of 7: red for the swap frame,
// blue for the bar's marker.
void drawSelectionOutline(GraphicsContext& context, CGSize size, const std::string& name) {
    // The search is case-sensitive, and a name without "Red" gets the blue.
    context.setStrokeColor(name.find("Red") != std::string::npos ? Color::rgb(0.9, 0.1, 0.1) : Color::rgb(0.1, 0.45, 0.95));
    context.setLineWidth(3);
    // Half the line width of 3 as inset puts the stroke's outer edge on the picture's edge.
    context.addRoundedRect({{1.5, 1.5}, {size.width - 3, size.height - 3}}, 4);
    context.strokePath();
}

void drawDimmer(GraphicsContext& context, CGSize size) {
    // Black at 55% opacity, so what lies beneath stays visible.
    context.setFillColor(Color::white(0, 0.55));
    context.fillRect({{0, 0}, size});
}

// A red round badge with a white cross.
void drawDeleteBadge(GraphicsContext& context, CGSize size) {
    // The shorter side decides, so the disc fits a picture that is not square, with one pixel left
    // clear around it. A 20 by 20 picture gives a radius of 9 and arms reaching 4.05 from the
    // centre.
    const double radius = std::min(size.width, size.height) / 2 - 1;
    const CGPoint c{size.width / 2, size.height / 2};
    context.setFillColor(Color::rgb(0.85, 0.15, 0.15));
    context.addArc(c.x, c.y, radius, 0, 2 * std::numbers::pi, 0);
    context.fillPath();
    context.setStrokeColor(Color::white(1));
    context.setLineWidth(2.5);
    const double arm = radius * 0.45;
    context.moveToPoint(c.x - arm, c.y - arm);
    context.addLineToPoint(c.x + arm, c.y + arm);
    // Starts a second line within the same path, so the one strokePath() below draws both arms.
    context.moveToPoint(c.x + arm, c.y - arm);
    context.addLineToPoint(c.x - arm, c.y + arm);
    context.strokePath();
}

}  // namespace

bool isCollageKind(const std::string& kind) {
    // Keep this list in step with the chain in drawCollagePicture(): a kind named only here would
    // be accepted and yet leave its picture empty.
    return kind == "collageframe" || kind == "framethumb" || kind == "layouticon" || kind == "selectionoutline" ||
           kind == "dimmer" || kind == "deletebadge";
}

// An unknown kind draws nothing and reports nothing.
void drawCollagePicture(GraphicsContext& context, CGSize size, const std::string& name, const std::string& kind) {
    if (kind == "collageframe") drawCollageFrame(context, size, name);
    else if (kind == "framethumb") drawFrameThumbnail(context, size, name);
    else if (kind == "layouticon") drawLayoutIcon(context, size, name);
    else if (kind == "selectionoutline") drawSelectionOutline(context, size, name);
    else if (kind == "dimmer") drawDimmer(context, size);
    else if (kind == "deletebadge") drawDeleteBadge(context, size);
}

}  // namespace velora::tools
