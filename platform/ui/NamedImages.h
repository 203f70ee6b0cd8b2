#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/ImageCatalog.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The application's pictures by name (UIImage::imageNamed) from the
// resource folder (ResourceBundle::resourcePath). The variants tried follow
// the main screen: "-568h@2x" first on a screen 1136 pixels high, "@2x"
// before the plain file on a scale-2 screen, after it otherwise; a "@2x"
// file has scale 2. Found pictures are shared while in use (ImageCatalog)
// and forgotten at the memory warning; a change of folder or screen scale
// starts afresh. imageNamed reads the
// screen and so belongs to the main thread; removeAllImages is thread-safe.
class NamedImages {
public:
    static NamedImages& shared();

    // Null when no variant of the name exists.
    UIImageRef imageNamed(const std::string& name);
    void removeAllImages();

private:
    NamedImages();

    std::mutex mutex_;
    std::string folder_;
    std::vector<std::string> variants_;
    std::unique_ptr<ImageCatalog> catalog_;

    static std::vector<std::string> variantsForMainScreen();
};

}  // namespace velora::platform::ui
