/*
 * Loads one picture by file name from a fixed resource folder.
 */
#include "Classes/photos/browser/PhotoBrowserBundleImage.h"

#include "Classes/session/core/LocalFileName.h"
#include "platform/ui/ResourceBundle.h"

namespace velora::app {

UIImageRef PhotoBrowserBundleImage(const std::string& fileName) {
    // A name that isComponent refuses gives null before any path is built.
    if (!LocalFileName::isComponent(fileName)) return nullptr;
    const std::string folder = ResourceBundle::mainBundle().resourcePath() + "/PbPhotoBrowser.bundle/images/";
    return UIImage::imageWithContentsOfFile(folder + fileName);
}

}  // namespace velora::app
