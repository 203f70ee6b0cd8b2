#pragma once

#include <optional>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The look of table rows: separators, the selection fill, the rounded
// section boxes of grouped tables and the accessory glyphs. Each call leaves
// the context's state as it found it. Stateless; any thread.
class CellAppearance {
public:
    // Where a row lies in its grouped section: which corners of the box it has.
    enum class BoxPart { Single, Top, Middle, Bottom };

    static UIColor plainSeparatorColor() { return UIColor::colorWithWhite(0.88, 1); }
    static UIColor groupedSeparatorColor() { return UIColor::colorWithWhite(0.67, 1); }

    // The blue (or grey) gradient of a selected row, filling the current path.
    static void fillSelection(GraphicsContext& context, CGRect rect, bool gray);
    // A plain row: its selection (when `selected`) and its separator along the bottom.
    static void drawPlainRow(GraphicsContext& context, CGRect rect, const Color& fill, bool selected, bool gray,
                             const std::optional<Color>& separator);
    // A grouped row: its part of the section's rounded box inside `box`,
    // filled, selected, edged and separated from the row below.
    static void drawGroupedRow(GraphicsContext& context, CGRect box, BoxPart part, const Color& fill,
                               bool selected, bool gray, const std::optional<Color>& separator);
    // The grey chevron of a disclosure indicator, centred in `rect`.
    static void drawDisclosureIndicator(GraphicsContext& context, CGRect rect, bool highlighted);
    static void drawCheckmark(GraphicsContext& context, CGRect rect, bool highlighted);
    // The blue round button with a white chevron.
    static void drawDetailDisclosureButton(GraphicsContext& context, CGRect rect, bool pressed);
};

}  // namespace velora::platform::ui
