#include "platform/ui/testing/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/ViewRenderer.h"

namespace velora::platform::ui::testing {

namespace {

double channelLuminance(std::uint32_t value) {
    const double share = value / 255.0;
    return share <= 0.03928 ? share / 12.92 : std::pow((share + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * channelLuminance(rgb >> 16 & 0xff) + 0.7152 * channelLuminance(rgb >> 8 & 0xff) +
           0.0722 * channelLuminance(rgb & 0xff);
}

// Two premultiplied pixels, the first over the second, as they show over
// black (the screen where nothing covers it).
std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
    const std::uint32_t alpha = top >> 24;
    const auto channel = [&](int shift) {
        const std::uint32_t sum = (top >> shift & 0xff) + ((bottom >> shift & 0xff) * (255 - alpha) + 127) / 255;
        return std::min<std::uint32_t>(sum, 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Whether an ink pixel shows the text's colour (not its shadow's), with the
// edge's coverage taken out.
bool isOfColour(std::uint32_t pixel, const Color& color) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0) return false;
    const auto near = [&](int shift, double component) {
        const double straight = static_cast<double>(pixel >> shift & 0xff) / alpha;
        return std::abs(straight - component) < 0.2;
    };
    return near(16, color.red()) && near(8, color.green()) && near(0, color.blue());
}

// Pictures of the root's size, kept from one check to the next: new ones
// for each would cost more than what is drawn into them. Only the clipped
// area is cleared and drawn, and only that is read. Under the text: with
// every label's text left out; the ink in white and in black: with every
// label's drawing painted in that colour, so that what the two show apart
// is how much of the ink comes through what is drawn after it.
enum class Canvas { UnderTheText, InkInWhite, InkInBlack };

BitmapContext* canvasFor(Canvas which, CGSize size) {
    static std::unique_ptr<BitmapContext> canvases[3];
    auto& canvas = canvases[static_cast<int>(which)];
    if (!canvas || canvas->size().width != size.width || canvas->size().height != size.height) {
        canvas = BitmapContext::create(size);
    }
    return canvas.get();
}

// The pixels drawn into, for reading in place.
const Bitmap& drawnPixels(BitmapContext& bitmap) {
    cairo_surface_flush(bitmap.bitmap().surface());
    return bitmap.bitmap();
}

// A label's drawing as a shape filled with one colour.
void paintIn(double white, UIView& label, GraphicsContext& context) {
    cairo_t* cairo = context.cairo();
    cairo_push_group(cairo);
    label.drawRect(label.bounds());
    cairo_pattern_t* drawing = cairo_pop_group(cairo);
    cairo_set_source_rgb(cairo, white, white, white);
    cairo_mask(cairo, drawing);
    cairo_pattern_destroy(drawing);
}

bool isAmong(const UIView& view, const std::vector<TextContrast::Shown>& labels) {
    return std::any_of(labels.begin(), labels.end(), [&](const auto& shown) { return shown.label.get() == &view; });
}

// The root under the labels' visible parts, as the screen shows it but for
// the labels' drawing: under the text, every label's is left out; in the
// ink's colour, the given labels' is painted in it and any other's drawn as
// it is, so that its text over theirs hides them as a view would.
const Bitmap* drawnRoot(UIView& root, const std::vector<TextContrast::Shown>& labels, Canvas which) {
    BitmapContext* canvas = canvasFor(which, root.bounds().size);
    if (!canvas) return nullptr;
    GraphicsContext& context = canvas->context();
    context.saveGState();
    context.translateCTM(-root.bounds().origin.x, -root.bounds().origin.y);
    context.beginPath();
    for (const auto& shown : labels) context.addRect(shown.visible);
    context.clip();
    context.clearRect(root.bounds());
    const ViewRenderer::OwnDrawingReplaced labelsReplaced([&](UIView& view, GraphicsContext& labelContext) {
        if (!dynamic_cast<const UILabel*>(&view)) return false;
        if (which == Canvas::UnderTheText) return true;
        if (!isAmong(view, labels)) return false;
        paintIn(which == Canvas::InkInWhite ? 1 : 0, view, labelContext);
        return true;
    });
    ViewRenderer::drawContent(root, context);
    context.restoreGState();
    return &drawnPixels(*canvas);
}

// The share of the ink, of the coverage given, that the screen shows
// through what is drawn after it: 1 where nothing is, 0 under an opaque view.
double shareShown(std::uint32_t inWhite, std::uint32_t inBlack, std::uint32_t coverage) {
    const std::uint32_t white = over(inWhite, 0), black = over(inBlack, 0);
    int apart = 0;
    for (int shift : {16, 8, 0}) apart += static_cast<int>(white >> shift & 0xff) - static_cast<int>(black >> shift & 0xff);
    return apart / (3.0 * coverage);
}

std::unique_ptr<BitmapContext> textAlone(UILabel& label) {
    auto bitmap = BitmapContext::create(label.bounds().size);
    if (!bitmap) return nullptr;
    GraphicsContext& context = bitmap->context();
    context.translateCTM(-label.bounds().origin.x, -label.bounds().origin.y);
    UIGraphicsPushContext(context);
    label.drawRect(label.bounds());
    UIGraphicsPopContext();
    return bitmap;
}

struct RootPictures {
    const Bitmap& under;
    const Bitmap& inkInWhite;
    const Bitmap& inkInBlack;
};

// The ink's pixels along one axis, from `begin` to before `end`, whose
// centres fall within [low, high) of the root's picture (`rootLength` long),
// the ink starting at `offset` in it.
struct PixelSpan {
    int begin;
    int end;
};

PixelSpan spanOf(int offset, int inkLength, int rootLength, double low, double high) {
    const int begin = std::max({0, -offset, static_cast<int>(std::ceil(low - 0.5)) - offset});
    const int end = std::min({inkLength, rootLength - offset, static_cast<int>(std::ceil(high - 0.5)) - offset});
    return {begin, std::max(begin, end)};
}

std::optional<double> contrastOf(UILabel& label, CGRect visible, const UIView& root, const RootPictures& pictures) {
    const Bitmap& under = pictures.under;
    const Color color = label.drawnTextColor().CGColor();
    if (color.pattern()) return std::nullopt;
    const auto text = textAlone(label);
    if (!text) return std::nullopt;
    const Bitmap& ink = drawnPixels(*text);
    const CGPoint rootOrigin = root.bounds().origin;
    const CGRect inRoot = label.convertRectToView(label.bounds(), &root);
    const int left = static_cast<int>(std::lround(inRoot.origin.x - rootOrigin.x));
    const int top = static_cast<int>(std::lround(inRoot.origin.y - rootOrigin.y));
    const PixelSpan columns = spanOf(left, ink.width(), under.width(), CGRectGetMinX(visible) - rootOrigin.x,
                                     CGRectGetMaxX(visible) - rootOrigin.x);
    const PixelSpan rows = spanOf(top, ink.height(), under.height(), CGRectGetMinY(visible) - rootOrigin.y,
                                  CGRectGetMaxY(visible) - rootOrigin.y);
    std::uint32_t strongest = 0;
    for (int y = rows.begin; y < rows.end; ++y) {
        for (int x = columns.begin; x < columns.end; ++x) strongest = std::max(strongest, ink.pixel(x, y) >> 24);
    }
    // The text as if each glyph covered its pixels whole, not lightened by an edge.
    const std::uint32_t textPixel = premultipliedPixel(
        static_cast<std::uint8_t>(std::lround(color.red() * 255)), static_cast<std::uint8_t>(std::lround(color.green() * 255)),
        static_cast<std::uint8_t>(std::lround(color.blue() * 255)), static_cast<std::uint8_t>(std::lround(color.alpha() * 255)));
    std::vector<double> contrasts;
    for (int y = rows.begin; y < rows.end; ++y) {
        for (int x = columns.begin; x < columns.end; ++x) {
            const std::uint32_t pixel = ink.pixel(x, y);
            if ((pixel >> 24) * 2 < strongest || !isOfColour(pixel, color)) continue;
            const double shown = shareShown(pictures.inkInWhite.pixel(left + x, top + y),
                                            pictures.inkInBlack.pixel(left + x, top + y), pixel >> 24);
            if (shown <= 1 - TextContrast::kLeastShade) continue;
            const std::uint32_t ground = over(under.pixel(left + x, top + y), 0);
            contrasts.push_back(TextContrast::ratio(over(textPixel, ground), ground));
        }
    }
    if (contrasts.empty()) return std::nullopt;
    const auto reached = contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() * TextContrast::kShareBelowAllowed);
    std::nth_element(contrasts.begin(), reached, contrasts.end());
    return *reached;
}

// The labels in groups within which no two drawings overlap: painted in
// one colour together, one's text over another's would pass for the
// other's ink showing.
std::vector<std::vector<TextContrast::Shown>> apart(const UIView& root, const std::vector<TextContrast::Shown>& labels) {
    std::vector<std::vector<TextContrast::Shown>> groups;
    const auto drawn = [&](const TextContrast::Shown& shown) {
        return shown.label->convertRectToView(shown.label->bounds(), &root);
    };
    for (const auto& shown : labels) {
        const auto room = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return std::none_of(group.begin(), group.end(),
                                [&](const auto& other) { return CGRectIntersectsRect(drawn(shown), drawn(other)); });
        });
        if (room == groups.end()) {
            groups.push_back({shown});
        } else {
            room->push_back(shown);
        }
    }
    return groups;
}

}  // namespace

double TextContrast::ratio(std::uint32_t rgb, std::uint32_t otherRgb) {
    const double one = luminance(rgb);
    const double other = luminance(otherRgb);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

std::vector<TextContrast::Measured> TextContrast::measure(UIView& root, const std::vector<Shown>& labels) {
    std::vector<Measured> measured;
    if (labels.empty()) return measured;
    const Bitmap* under = drawnRoot(root, labels, Canvas::UnderTheText);
    if (!under) return measured;
    for (const auto& group : apart(root, labels)) {
        const Bitmap* inkInWhite = drawnRoot(root, group, Canvas::InkInWhite);
        const Bitmap* inkInBlack = drawnRoot(root, group, Canvas::InkInBlack);
        if (!inkInWhite || !inkInBlack) return measured;
        const RootPictures pictures{*under, *inkInWhite, *inkInBlack};
        for (const auto& shown : group) {
            if (auto contrast = contrastOf(*shown.label, shown.visible, root, pictures)) {
                measured.push_back({shown.label, *contrast});
            }
        }
    }
    // In the order the screen draws them, as the other findings come.
    const auto drawnBefore = [&](const Measured& one, const Measured& other) {
        const auto place = [&](const Measured& of) {
            return std::find_if(labels.begin(), labels.end(), [&](const Shown& shown) { return shown.label == of.label; });
        };
        return place(one) < place(other);
    };
    std::sort(measured.begin(), measured.end(), drawnBefore);
    return measured;
}

}  // namespace velora::platform::ui::testing
