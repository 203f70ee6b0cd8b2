/*
 * Draws a white line icon chosen by a picture's name. drawGlyph looks the lower-cased name up in a
 * table of exact names and, failing that, lets glyphByWords search it for telling words, with a
 * plain ring as the last resort. The chosen function draws on a box of side 1, y running down,
 * which drawGlyph has already moved and scaled onto the tile. Colours, line width, caps and joins
 * are also set there, so glyphs rely on that state and may change it, because it is restored
 * afterwards.
 */
#include "tools/resource-images/IconGlyphs.h"

#include <cmath>
#include <map>
#include <set>

namespace velora::tools {

using namespace velora::platform::graphics;

namespace {

// Drawn in white on a box of side 1 that the caller scales to the icon.
using Glyph = void (*)(GraphicsContext&);

// Strokes straight lines through the points in order. With closed set, the last point is linked to
// the first with a proper join; otherwise both ends get the current line cap. The path is painted
// before returning, so a glyph can call this repeatedly for separate strokes.
void polyline(GraphicsContext& c, std::initializer_list<CGPoint> points, bool closed = false) {
    bool first = true;
    for (const CGPoint& point : points) {
        if (first) c.moveToPoint(point.x, point.y);
        else c.addLineToPoint(point.x, point.y);
        first = false;
    }
    if (closed) c.closePath();
    c.strokePath();
}

// Expects no path in progress, since an arc added to one is joined to its current point by a
// straight line.
void ring(GraphicsContext& c, double x, double y, double radius) {
    c.addArc(x, y, radius, 0, 2 * M_PI, 0);
    c.strokePath();
}

void dot(GraphicsContext& c, double x, double y, double radius) {
    c.addArc(x, y, radius, 0, 2 * M_PI, 0);
    c.fillPath();
}

// --- The things the screens name.

void folder(GraphicsContext& c) {
    polyline(c, {{0.24, 0.32}, {0.44, 0.32}, {0.5, 0.38}, {0.76, 0.38}, {0.76, 0.7}, {0.24, 0.7}}, true);
}

// A landscape in a frame: a photo.
void photo(GraphicsContext& c) {
    polyline(c, {{0.22, 0.3}, {0.78, 0.3}, {0.78, 0.7}, {0.22, 0.7}}, true);
    // The hills' feet stop at 0.66, a little inside the frame's lower edge at 0.7.
    polyline(c, {{0.26, 0.66}, {0.42, 0.48}, {0.53, 0.59}, {0.61, 0.51}, {0.74, 0.66}});
    dot(c, 0.63, 0.4, 0.05);
}

// Head and shoulders: a person's account.
void portrait(GraphicsContext& c) {
    ring(c, 0.5, 0.4, 0.12);
    polyline(c, {{0.28, 0.74}, {0.34, 0.6}, {0.66, 0.6}, {0.72, 0.74}});
}

void camera(GraphicsContext& c) {
    polyline(c, {{0.22, 0.36}, {0.38, 0.36}, {0.43, 0.28}, {0.57, 0.28}, {0.62, 0.36}, {0.78, 0.36}, {0.78, 0.72},
                 {0.22, 0.72}},
             true);
    ring(c, 0.5, 0.54, 0.11);
}

void movieCamera(GraphicsContext& c) {
    polyline(c, {{0.2, 0.34}, {0.58, 0.34}, {0.58, 0.66}, {0.2, 0.66}}, true);
    // The lens shares the body's right edge at x = 0.58 and widens away from it.
    polyline(c, {{0.58, 0.46}, {0.8, 0.34}, {0.8, 0.66}, {0.58, 0.54}}, true);
}

void play(GraphicsContext& c) { polyline(c, {{0.4, 0.3}, {0.7, 0.5}, {0.4, 0.7}}, true); }

void note(GraphicsContext& c) {
    ring(c, 0.4, 0.68, 0.09);
    // The stem starts at the ring's right edge, 0.4 + 0.09 = 0.49, so the head and stem touch.
    polyline(c, {{0.49, 0.68}, {0.49, 0.28}, {0.68, 0.34}});
}

void page(GraphicsContext& c) {
    // The step from (0.58, 0.24) to (0.7, 0.36) cuts the top right corner off the sheet.
    polyline(c, {{0.32, 0.24}, {0.58, 0.24}, {0.7, 0.36}, {0.7, 0.76}, {0.32, 0.76}}, true);
    polyline(c, {{0.4, 0.5}, {0.62, 0.5}});
    polyline(c, {{0.4, 0.6}, {0.62, 0.6}});
}

// An open book: two pages from a spine.
void book(GraphicsContext& c) {
    // The outline ends on the point where it began, the top of the spine, without being closed, so
    // round caps rather than a join finish that corner.
    polyline(c, {{0.5, 0.34}, {0.22, 0.28}, {0.22, 0.68}, {0.5, 0.74}, {0.78, 0.68}, {0.78, 0.28}, {0.5, 0.34}});
    polyline(c, {{0.5, 0.34}, {0.5, 0.74}});
    polyline(c, {{0.29, 0.42}, {0.43, 0.45}});
    polyline(c, {{0.57, 0.45}, {0.71, 0.42}});
}

// A card with a person on it and the rings of its binding.
void addressBook(GraphicsContext& c) {
    polyline(c, {{0.3, 0.22}, {0.74, 0.22}, {0.74, 0.78}, {0.3, 0.78}}, true);
    // The marks run from 0.24 to 0.36, crossing the card's left edge at 0.3.
    for (double y : {0.34, 0.5, 0.66}) polyline(c, {{0.24, y}, {0.36, y}});
    ring(c, 0.54, 0.43, 0.08);
    polyline(c, {{0.4, 0.66}, {0.44, 0.57}, {0.64, 0.57}, {0.68, 0.66}});
}

// Four tiles: apps.
void apps(GraphicsContext& c) {
    for (double x : {0.24, 0.54}) {
        // The rectangles gather in one path and are stroked together after the loops. Each starts
        // at 0.24 or 0.54 and is 0.22 wide, which leaves a gap of 0.08 and equal margins of 0.24
        // on both sides.
        for (double y : {0.24, 0.54}) c.addRoundedRect({{x, y}, {0.22, 0.22}}, 0.05);
    }
    c.strokePath();
}

// A frame of three photos.
void collage(GraphicsContext& c) {
    polyline(c, {{0.22, 0.26}, {0.78, 0.26}, {0.78, 0.74}, {0.22, 0.74}}, true);
    polyline(c, {{0.48, 0.26}, {0.48, 0.74}});
    // Splits only the part right of x = 0.48, giving one tall photo beside two stacked ones.
    polyline(c, {{0.48, 0.5}, {0.78, 0.5}});
}

// An arrow up beside an arrow down.
void transfers(GraphicsContext& c) {
    polyline(c, {{0.38, 0.74}, {0.38, 0.26}});
    polyline(c, {{0.26, 0.38}, {0.38, 0.26}, {0.5, 0.38}});
    polyline(c, {{0.62, 0.26}, {0.62, 0.74}});
    polyline(c, {{0.5, 0.62}, {0.62, 0.74}, {0.74, 0.62}});
}

void gear(GraphicsContext& c) {
    ring(c, 0.5, 0.5, 0.08);
    ring(c, 0.5, 0.5, 0.19);
    // Teeth are twice as thick as the rings. The width is read back from cairo because the glyph
    // isn't told what drawGlyph set; the change must follow the rings, or they would be thickened
    // too.
    c.setLineWidth(cairo_get_line_width(c.cairo()) * 2);
    // Flat ends keep the teeth at their exact length; round caps would add half the doubled width
    // to both ends.
    c.setLineCap(LineCap::Butt);
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * M_PI / 4;
        // Each tooth runs outwards from the outer ring's radius, 0.19, to 0.28, at steps of 45
        // degrees. Tooth 0 goes from (0.69, 0.5) to (0.78, 0.5).
        polyline(c, {{0.5 + 0.19 * std::cos(angle), 0.5 + 0.19 * std::sin(angle)},
                     {0.5 + 0.28 * std::cos(angle), 0.5 + 0.28 * std::sin(angle)}});
    }
}

// An arrow down into a tray.
void download(GraphicsContext& c) {
    polyline(c, {{0.5, 0.22}, {0.5, 0.6}});
    polyline(c, {{0.34, 0.45}, {0.5, 0.61}, {0.66, 0.45}});
    polyline(c, {{0.24, 0.6}, {0.24, 0.76}, {0.76, 0.76}, {0.76, 0.6}});
}

// An arrow up out of a tray.
void upload(GraphicsContext& c) {
    polyline(c, {{0.5, 0.61}, {0.5, 0.22}});
    polyline(c, {{0.34, 0.38}, {0.5, 0.22}, {0.66, 0.38}});
    polyline(c, {{0.24, 0.6}, {0.24, 0.76}, {0.76, 0.76}, {0.76, 0.6}});
}

// Three puffs on a flat base: the cloud.
void cloud(GraphicsContext& c) {
    // The arcs share one path, so straight lines bridge the small gaps between them: this one ends
    // at (0.36, 0.44) and the next begins at (0.37, 0.44). They must stay in this left-to-right
    // order. The last ends at (0.66, 0.68), and closing the path draws the flat base back to
    // (0.36, 0.68).
    c.addArc(0.36, 0.56, 0.12, M_PI / 2, 3 * M_PI / 2, 0);
    c.addArc(0.52, 0.44, 0.15, M_PI, 2 * M_PI, 0);
    c.addArc(0.66, 0.56, 0.12, 3 * M_PI / 2, M_PI / 2, 0);
    c.closePath();
    c.strokePath();
}

// A handset with its screen: this device.
void phone(GraphicsContext& c) {
    c.addRoundedRect({{0.34, 0.2}, {0.32, 0.6}}, 0.06);
    c.strokePath();
    polyline(c, {{0.44, 0.7}, {0.56, 0.7}});
}

void home(GraphicsContext& c) {
    polyline(c, {{0.22, 0.5}, {0.5, 0.24}, {0.78, 0.5}});
    // The walls begin at y = 0.44, just below the roof line, which passes x = 0.3 at about 0.43.
    polyline(c, {{0.3, 0.44}, {0.3, 0.76}, {0.7, 0.76}, {0.7, 0.44}});
    polyline(c, {{0.44, 0.76}, {0.44, 0.6}, {0.56, 0.6}, {0.56, 0.76}});
}

// A topic's mark.
void hash(GraphicsContext& c) {
    polyline(c, {{0.42, 0.26}, {0.36, 0.74}});
    polyline(c, {{0.64, 0.26}, {0.58, 0.74}});
    polyline(c, {{0.26, 0.4}, {0.76, 0.4}});
    polyline(c, {{0.24, 0.6}, {0.74, 0.6}});
}

// A map pin: where a message is sent from.
void pin(GraphicsContext& c) {
    // The arc sweeps 240 degrees over the top, from about (0.34, 0.51) to (0.66, 0.51). The line
    // to (0.5, 0.8) and the closing line then form the point.
    c.addArc(0.5, 0.42, 0.18, 5 * M_PI / 6, M_PI / 6, 0);
    c.addLineToPoint(0.5, 0.8);
    c.closePath();
    c.strokePath();
    ring(c, 0.5, 0.42, 0.06);
}

// A paper clip over an attachment.
void clip(GraphicsContext& c) {
    // One unbroken line that winds outwards from the inner end, so the order of the points makes
    // the shape.
    polyline(c, {{0.56, 0.36}, {0.56, 0.7}, {0.44, 0.7}, {0.44, 0.24}, {0.66, 0.24}, {0.66, 0.8}, {0.34, 0.8},
                 {0.34, 0.36}});
}

void share(GraphicsContext& c) {
    polyline(c, {{0.32, 0.5}, {0.66, 0.32}});
    polyline(c, {{0.32, 0.5}, {0.66, 0.68}});
    for (const CGPoint& point : {CGPoint{0.32, 0.5}, CGPoint{0.66, 0.32}, CGPoint{0.66, 0.68}}) {
        ring(c, point.x, point.y, 0.06);
    }
}

// A bin with its lid.
void trash(GraphicsContext& c) {
    polyline(c, {{0.26, 0.32}, {0.74, 0.32}});
    polyline(c, {{0.42, 0.32}, {0.42, 0.24}, {0.58, 0.24}, {0.58, 0.32}});
    polyline(c, {{0.32, 0.32}, {0.36, 0.78}, {0.64, 0.78}, {0.68, 0.32}});
    polyline(c, {{0.45, 0.42}, {0.46, 0.68}});
    polyline(c, {{0.55, 0.42}, {0.54, 0.68}});
}

// Three dots: more actions.
void more(GraphicsContext& c) {
    for (double x : {0.3, 0.5, 0.7}) dot(c, x, 0.5, 0.06);
}

void chevronUp(GraphicsContext& c) { polyline(c, {{0.28, 0.6}, {0.5, 0.38}, {0.72, 0.6}}); }

// --- Pictures by the words of a name.

void emptyBox(GraphicsContext& c) { polyline(c, {{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}}, true); }
void tick(GraphicsContext& c) { polyline(c, {{0.28, 0.52}, {0.44, 0.68}, {0.74, 0.32}}); }
// Slightly wider than tick, reaching from 0.25 to 0.75 across the box.
void doneTick(GraphicsContext& c) { polyline(c, {{0.25, 0.52}, {0.43, 0.7}, {0.75, 0.32}}); }
void pause(GraphicsContext& c) {
    polyline(c, {{0.4, 0.3}, {0.4, 0.7}});
    polyline(c, {{0.6, 0.3}, {0.6, 0.7}});
}
void clock(GraphicsContext& c) {
    ring(c, 0.5, 0.5, 0.25);
    polyline(c, {{0.5, 0.35}, {0.5, 0.5}, {0.62, 0.58}});
}
void cross(GraphicsContext& c) {
    polyline(c, {{0.32, 0.32}, {0.68, 0.68}});
    polyline(c, {{0.68, 0.32}, {0.32, 0.68}});
}
void arrowRight(GraphicsContext& c) { polyline(c, {{0.42, 0.28}, {0.64, 0.5}, {0.42, 0.72}}); }
void arrowLeft(GraphicsContext& c) { polyline(c, {{0.58, 0.28}, {0.36, 0.5}, {0.58, 0.72}}); }
void arrowDown(GraphicsContext& c) {
    polyline(c, {{0.5, 0.26}, {0.5, 0.72}});
    polyline(c, {{0.32, 0.55}, {0.5, 0.73}, {0.68, 0.55}});
}
void arrowUp(GraphicsContext& c) {
    polyline(c, {{0.5, 0.74}, {0.5, 0.28}});
    polyline(c, {{0.32, 0.45}, {0.5, 0.27}, {0.68, 0.45}});
}
void envelope(GraphicsContext& c) {
    polyline(c, {{0.24, 0.32}, {0.76, 0.32}, {0.76, 0.68}, {0.24, 0.68}}, true);
    // The flap hangs from the top corners and meets at (0.5, 0.52), just below the middle.
    polyline(c, {{0.24, 0.32}, {0.5, 0.52}, {0.76, 0.32}});
}
void pencil(GraphicsContext& c) {
    // The first point, (0.3, 0.7), is the pencil's tip; the shaft rises to the upper right.
    polyline(c, {{0.3, 0.7}, {0.34, 0.56}, {0.62, 0.28}, {0.72, 0.38}, {0.44, 0.66}}, true);
}
void plainRing(GraphicsContext& c) { ring(c, 0.5, 0.5, 0.2); }

// The pictures the screens name for a thing, by their names in lower case.
const std::map<std::string, Glyph>& namedThings() {
    static const std::map<std::string, Glyph> things = {
        {"cloudfilefoldmanagervc_icon", folder},
        {"photo", photo},
        {"karstomanger_image", photo},
        {"cloudfilefoldmanagerv_uploadpic", photo},
        {"video", movieCamera},
        {"karstomanger_vedio", movieCamera},
        {"cloudfilefoldmanagerv_uploadmovie", movieCamera},
        {"mov", movieCamera},
        {"cloudfilefoldmanagerv_uploadmusic", note},
        {"cloudfilefoldmanagerv_uploaddoc", page},
        {"music", note},
        {"karstomanger_music", note},
        {"doctable", page},
        {"karstomanger_doc", page},
        {"e_book", book},
        {"karstomanger_ebook", book},
        {"contact", addressBook},
        {"karstoapp", apps},
        {"karstomanage_defult", folder},
        {"takepic", camera},
        {"puzzles", collage},
        {"tranmanage", transfers},
        // The music players' button: what a press does, pause while playing.
        {"02_newipad", pause},
        {"06_ipad", pause},
        {"07_ipad", play},
        {"04_ipad", play},
        {"settinglist", gear},
        {"cloudfilefoldmanagerv_celltooldownload", download},
        {"cloudfilefoldmanagerv_downloadmany", download},
        {"cloudfilefoldmanagerv_cellshare", share},
        {"cloudfilefoldmanagerv_celltooldel", trash},
        {"cloudfilefoldmanagerv_delmany", trash},
        {"cloudfilefoldmanagerv_celltoolmore", more},
        {"showaction", more},
        {"showactionbtn_dele", trash},
        {"sharebtnbg", share},
        {"hidmusiclist", chevronUp},
        {"bluearrow", arrowDown},
        {"neterror", cross},
        {"icon01", cloud},
        {"icon02", phone},
        {"iconlist1", addressBook},
        {"iconlist2", upload},
        {"iconlist3", download},
        {"icon002", upload},
        {"icon2", upload},
        {"icon3", share},
        {"icon4", collage},
        {"icon5", home},
        {"compose#", hash},
        {"compose#hover", hash},
        {"composedingwei", pin},
        {"composedingweihover", pin},
        {"dsz", clip},
    };
    return things;
}

// The icons of file kinds the rows show, named by the extension alone.
bool isFileKind(const std::string& name) {
    static const std::set<std::string> kinds = {"apk", "html", "ipa", "pdf", "ppt", "pptx",
                                                "rar", "rtf", "txt", "xls", "xlsx", "zip"};
    return kinds.contains(name);
}

std::string lowerCase(const std::string& name) {
    std::string lower;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which the bytes of non-ASCII text can be where char is signed.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The first matching test wins, so the order is part of the meaning. States and actions come
// before subjects: "uploadfailed" gives a cross rather than an up arrow, and "musicdown" an arrow
// rather than a note. Words match anywhere in the name, so a new short word belongs after the
// longer ones that contain it, and moving a line can change the icon of names that hold several
// words.
Glyph glyphByWords(const std::string& name) {
    // Check boxes: an empty box, and a ticked one.
    if (nameHas(name, {"notselected"})) return emptyBox;
    if (nameHas(name, {"cellselected"})) return tick;
    // The file manager's folder icons, whose names also hold "file".
    if (nameHas(name, {"systemfold", "createfold", "createnewfold"})) return folder;
    if (nameHas(name, {"wancheng"})) return doneTick;
    if (nameHas(name, {"paused"})) return pause;
    if (nameHas(name, {"waiting"})) return clock;
    if (nameHas(name, {"del", "close", "cancel", "failed", "trash", "@2x01"})) return cross;
    // "movehere" has to be tested before "mov" below, which would turn it into the play triangle.
    if (nameHas(name, {"next", "right", "movehere"})) return arrowRight;
    if (nameHas(name, {"previous", "back", "left"})) return arrowLeft;
    if (nameHas(name, {"down", "@2x03"})) return arrowDown;
    if (nameHas(name, {"up", "starting", "zhengzai"})) return arrowUp;
    if (nameHas(name, {"music", "mp3"})) return note;
    if (nameHas(name, {"vedio", "video", "mov", "play", "repeat"})) return play;
    if (nameHas(name, {"doc", "ebook", "file", "png"}) || isFileKind(name)) return page;
    if (nameHas(name, {"fold"})) return folder;
    // Among the loosest words here, "at" matches inside many names, so it comes after the more
    // specific file and folder tests.
    if (nameHas(name, {"share", "at", "@2x02"})) return share;
    if (nameHas(name, {"mail", "message"})) return envelope;
    if (nameHas(name, {"edit", "copy"})) return pencil;
    if (nameHas(name, {"image", "pic", "photo", "camera", "touxiang", "portrait", "100", "weibo"})) return portrait;
    // Names without a known word still get a picture, so the caller always has a glyph to call.
    return plainRing;
}

}  // namespace

// True if at least one word occurs anywhere in the name. Only the name is lowered, so the words
// must be given in lower case: "CellSelected" matches "cellselected", but a word with a capital
// would never be found.
bool nameHas(const std::string& name, std::initializer_list<const char*> words) {
    const std::string lower = lowerCase(name);
    for (const char* word : words) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

void drawGlyph(GraphicsContext& context, const std::string& name, CGRect tile, double lineWidth) {
    const auto named = namedThings().find(lowerCase(name));
    const Glyph glyph = named != namedThings().end() ? named->second : glyphByWords(name);
    context.saveGState();
    // Moves before scaling, so that the origin is taken in the caller's units. For a tile at (10,
    // 20) and 40 wide, the glyph's centre (0.5, 0.5) lands on (30, 40); the other way round, the
    // origin itself would be multiplied by 40.
    context.translateCTM(tile.origin.x, tile.origin.y);
    context.scaleCTM(tile.size.width, tile.size.width);
    context.setStrokeColor(Color::white(1));
    context.setFillColor(Color::white(1));
    context.setLineWidth(lineWidth);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    glyph(context);
    // Undoes the scale, colours and line settings together, including the gear's own changes, so
    // icons drawn one after another don't affect each other.
    context.restoreGState();
}

}  // namespace velora::tools
