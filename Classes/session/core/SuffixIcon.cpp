/*
 * Chooses a bundled picture for a file suffix, trying a picture named after the suffix before the
 * fixed fallbacks. Those compare case-sensitively: "JPG" looks up "jpg" first and, failing that,
 * gets "defautldoc".
 */
#include "Classes/session/core/SuffixIcon.h"

#include "platform/foundation/Text.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/ResourceBundle.h"
#include "Classes/Namespace.h"

namespace velora::app {

UIImageRef SuffixIcon::imageFor(const std::string& suffix) {
    const ResourceBundle& bundle = ResourceBundle::mainBundle();
    if (UIImageRef own = bundle.imageNamed(Text::lowercase(suffix))) return own;
    if (suffix == "jpg" || suffix == "bmp" || suffix == "png") return bundle.imageNamed("png");
    if (suffix == "mp3") return bundle.imageNamed("mp3");
    if (suffix == "mp4") return bundle.imageNamed("mov");
    return bundle.imageNamed("defautldoc");
}

}  // namespace velora::app
