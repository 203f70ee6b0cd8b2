/*
 * Pairs each colour with a location: a given one first, otherwise an even share, so the middle of
 * three colours lands at 0.5 and a lone colour at 0.
 */
#include "platform/graphics/Gradient.h"

namespace velora::platform::graphics {

Gradient::Gradient(const std::vector<Color>& colors, const std::vector<double>& locations) {
    for (std::size_t i = 0; i < colors.size(); ++i) {
        double location = 0;
        if (i < locations.size()) {
            location = locations[i];
        } else if (colors.size() > 1) {
            location = static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        }
        stops_.push_back({location, colors[i]});
    }
}

}  // namespace velora::platform::graphics
