#pragma once

#include <pango/pango.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

// The fonts all text is set in: Noto Sans CJK SC, regular and bold, from
// Debian's fonts-noto-cjk, found by fontconfig through a configuration of the
// project's own that admits nothing else, so that text measures the same on
// every machine whatever else is installed. Hinting is off and glyph
// positions are not rounded, so sizes scale exactly with the font size.
//
// One shared instance, made on first use and kept for the process. Pango's
// font map is not thread-safe: every use of a context from here happens while
// holding lock().
class PinnedFonts {
public:
    static constexpr const char* kFamily = "Noto Sans CJK SC";
    static constexpr const char* kFontFolder = "/usr/share/fonts/opentype/noto";

    struct ContextRelease {
        void operator()(PangoContext* context) const { g_object_unref(context); }
    };
    using ContextPtr = std::unique_ptr<PangoContext, ContextRelease>;

    static PinnedFonts& shared();

    std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
    ContextPtr createContext();
    // False when the font files are not installed (scripts/setup installs them).
    bool available() const { return available_; }
    // The configuration handed to fontconfig.
    static std::string configuration();

private:
    PinnedFonts();
    std::mutex mutex_;
    PangoFontMap* fontMap_ = nullptr;
    bool available_ = false;
};

}  // namespace velora::platform::graphics
