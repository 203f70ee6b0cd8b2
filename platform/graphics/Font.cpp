/*
 * Builds Pango descriptions for the pinned family and measures them on demand. Sizes below zero
 * become 0 in each factory and in withSize. The three metric getters go through metricsOf, which
 * asks Pango again on each call, so callers in tight loops may want to keep the result.
 */
#include "platform/graphics/Font.h"

#include <algorithm>

#include "platform/graphics/PinnedFonts.h"

namespace velora::platform::graphics {
namespace {

struct Metrics {
    CGFloat ascent;
    CGFloat descent;
    CGFloat height;
};

// The lock is held from creating the context until the metrics are released. Pango reports in
// units of 1/1024, hence the conversion.
Metrics metricsOf(const Font& font) {
    PinnedFonts& fonts = PinnedFonts::shared();
    auto lock = fonts.lock();
    auto context = fonts.createContext();
    PangoFontMetrics* metrics = pango_context_get_metrics(context.get(), font.description().get(), nullptr);
    const Metrics result{pango_units_to_double(pango_font_metrics_get_ascent(metrics)),
                         pango_units_to_double(pango_font_metrics_get_descent(metrics)),
                         pango_units_to_double(pango_font_metrics_get_height(metrics))};
    pango_font_metrics_unref(metrics);
    return result;
}

}  // namespace

Font Font::systemFont(CGFloat pointSize) { return Font(std::max(0.0, pointSize), false); }

Font Font::boldSystemFont(CGFloat pointSize) { return Font(std::max(0.0, pointSize), true); }

std::string Font::familyName() const { return PinnedFonts::kFamily; }

Font Font::withSize(CGFloat pointSize) const { return Font(std::max(0.0, pointSize), bold_); }

CGFloat Font::ascender() const { return metricsOf(*this).ascent; }

// Pango gives the descent as a positive distance; 3 becomes -3 here.
CGFloat Font::descender() const { return -metricsOf(*this).descent; }

CGFloat Font::lineHeight() const { return metricsOf(*this).height; }

std::unique_ptr<PangoFontDescription, Font::DescriptionRelease> Font::description() const {
    std::unique_ptr<PangoFontDescription, DescriptionRelease> description(pango_font_description_new());
    pango_font_description_set_family(description.get(), PinnedFonts::kFamily);
    pango_font_description_set_weight(description.get(), bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units and is not scaled by the font resolution: 14 points
    // become 14 * 1024 = 14336.
    pango_font_description_set_absolute_size(description.get(), pointSize_ * PANGO_SCALE);
    return description;
}

}  // namespace velora::platform::graphics
