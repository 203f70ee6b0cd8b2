#pragma once

#include <string>

#include "platform/graphics/GraphicsContext.h"

// The white line pictures drawn on icons, badges and knobs: one chosen by
// the picture's name. The pictures the screens name for a thing (a folder,
// a photo, the master list's areas, the row toolbar's actions) get the
// picture of that thing; other names get one by the words they hold
// (arrow, cross, note...), and a plain ring when none fits.
namespace velora::tools {

// Whether the name holds one of `words` (case aside).
bool nameHas(const std::string& name, std::initializer_list<const char*> words);

// The name's picture in white over the square `tile`; `lineWidth` is a share
// of the tile's side.
void drawGlyph(platform::graphics::GraphicsContext& context, const std::string& name, platform::graphics::CGRect tile,
               double lineWidth);

}  // namespace velora::tools
