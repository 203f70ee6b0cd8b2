#include "platform/graphics/PinnedFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

// fontconfig links its patterns by offsets instead of pointers, so the leak
// checker of sanitizer builds takes the fonts kept for the process for lost
// memory. It reads this hook, where the fonts are linked in, for its default
// suppressions; other builds never call it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace velora::platform::graphics {

std::string PinnedFonts::configuration() {
    // Only the two sans-serif collections are scanned, and of the faces they
    // hold only the Simplified Chinese ones are kept; the system's own
    // configuration is not read at all.
    std::string rejected;
    for (const char* family : {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK TC", "Noto Sans CJK HK",
                               "Noto Sans Mono CJK JP", "Noto Sans Mono CJK KR", "Noto Sans Mono CJK SC",
                               "Noto Sans Mono CJK TC", "Noto Sans Mono CJK HK"}) {
        rejected += std::string("      <pattern><patelt name=\"family\"><string>") + family +
                    "</string></patelt></pattern>\n";
    }
    const std::string folder = kFontFolder;
    return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>)" + folder + R"(</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <selectfont>
    <rejectfont>
      <glob>*</glob>
)" + rejected + R"(    </rejectfont>
    <acceptfont>
      <glob>)" + folder + R"(/NotoSansCJK-Regular.ttc</glob>
      <glob>)" + folder + R"(/NotoSansCJK-Bold.ttc</glob>
    </acceptfont>
  </selectfont>
</fontconfig>
)";
}

PinnedFonts& PinnedFonts::shared() {
    static PinnedFonts* instance = new PinnedFonts();
    return *instance;
}

PinnedFonts::PinnedFonts() {
    FcConfig* config = FcConfigCreate();
    const std::string xml = configuration();
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
        FcConfigBuildFonts(config)) {
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
        available_ = fonts && fonts->nfont > 0;
    }
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    FcConfigDestroy(config);
}

PinnedFonts::ContextPtr PinnedFonts::createContext() {
    ContextPtr context(pango_font_map_create_context(fontMap_));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

}  // namespace velora::platform::graphics
