#pragma once

#include <memory>
#include <vector>

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "platform/ui/testing/Namespace.h"

namespace velora::platform::ui::testing {

// How well the text of labels stands out from what lies under it, as the
// ratio of relative luminances (lighter + 0.05) / (darker + 0.05): 1 for
// none, 21 for black on white. Each label's text is drawn alone and its ink
// (the pixels of at least half the strongest coverage in the text's colour,
// its shadow left out) taken at the text's colour, as if the glyph covered
// it whole, and compared, pixel by pixel, with the picture of its root drawn
// with every label's text left out, as it shows now (animations where they
// stand). Ink that what is drawn after the label hides or dims by
// kLeastShade or more is left out: a view over it, a shade, or the box a
// busy overlay draws itself; dimmed alike, text and ground tell nothing of
// the text as meant. Drawn at one pixel a point. Main thread only.
class TextContrast {
public:
    // Legible: what large text needs, and what any text of these screens
    // gets from colours a person can tell apart.
    static constexpr double kLeast = 3.0;
    // The share of the ink that may fall short (a glyph's crossing of an
    // edge or an icon beside it).
    static constexpr double kShareBelowAllowed = 0.25;
    // How much of what lies under it a translucent fill must hide to cover it.
    static constexpr double kLeastShade = 0.3;

    struct Measured {
        std::shared_ptr<UILabel> label;
        // The contrast that all but kShareBelowAllowed of its ink reaches.
        double contrast;
    };

    // A label and the part of it that shows, in the root's coordinates.
    struct Shown {
        std::shared_ptr<UILabel> label;
        CGRect visible;
    };

    // Draws the root under the labels' visible parts (again for labels
    // whose drawings overlap) and measures each label, in the order given;
    // a label with no ink showing is left out.
    static std::vector<Measured> measure(UIView& root, const std::vector<Shown>& labels);

    // Of two opaque colours given as 0xRRGGBB.
    static double ratio(std::uint32_t rgb, std::uint32_t otherRgb);
};

}  // namespace velora::platform::ui::testing
