/*
 * Loads a bundled image from the file variant that suits the screen mode's height, and from the
 * plain file if that gives no image.
 */
#include "Classes/filemanager/UIImageYBPrivateFunction.h"

#include "platform/foundation/Format.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIScreen.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kPlainPath = "%@/%@.%@";
// Only the "@" right after "%" belongs to the placeholder; the next one is part of the "@2x" in
// the file name.
constexpr const char* kDoublePath = "%@/%@@2x.%@";
constexpr const char* kTallDoublePath = "%@/%@-568h@2x.%@";
constexpr double kFirstDoubleHeight = 481;
constexpr double kFirstTallHeight = 961;

std::string pathWith(const char* pattern, const std::string& name, const std::string& suffix) {
    return format(pattern, ResourceBundle::mainBundle().resourcePath(), name, suffix);
}

}  // namespace

std::string UIImageYBPrivateFunction::firstPathFor(const std::string& name, const std::string& suffix,
                                                   std::optional<double> modeHeight) {
    // An unknown height counts as small. Height 480 takes the plain file, 960 the "@2x" one and
    // 1136 the "-568h@2x" one.
    if (!modeHeight || *modeHeight < kFirstDoubleHeight) return pathWith(kPlainPath, name, suffix);
    if (*modeHeight < kFirstTallHeight) return pathWith(kDoublePath, name, suffix);
    return pathWith(kTallDoublePath, name, suffix);
}

UIImageRef UIImageYBPrivateFunction::imageByName(const std::string& name, const std::string& suffix) {
    const double height = UIScreen::mainScreen().currentMode().size.height;
    if (auto image = UIImage::imageWithContentsOfFile(firstPathFor(name, suffix, height))) return image;
    // Goes straight to the plain name, whichever variant was tried first.
    return UIImage::imageWithContentsOfFile(pathWith(kPlainPath, name, suffix));
}

}  // namespace velora::app
