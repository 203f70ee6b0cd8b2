#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/ImageCatalog.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The application's pictures by name (UIImage::imageNamed) from its resource
// folder: the folder set here, else the one the environment variable
// VELORA_RESOURCES names, else the project's resources/ folder. The variants
// tried follow the main screen: "-568h@2x" first on a screen 1136 pixels
// high, "@2x" before the plain file on a scale-2 screen, after it otherwise.
// Found pictures are kept until the memory warning; a change of folder or
// screen scale starts afresh. imageNamed reads the screen and so belongs to
// the main thread; the rest is thread-safe.
class NamedImages {
public:
    static constexpr const char* kFolderVariable = "VELORA_RESOURCES";

    static NamedImages& shared();

    std::string folder() const;
    // Empty: back to the environment's or the project's folder.
    void setFolder(std::string folder);
    UIImageRef imageNamed(const std::string& name);
    void removeAllImages();

private:
    NamedImages();

    mutable std::mutex mutex_;
    std::string folder_;
    std::vector<std::string> variants_;
    std::unique_ptr<ImageCatalog> catalog_;

    static std::string defaultFolder();
    static std::vector<std::string> variantsForMainScreen();
};

}  // namespace velora::platform::ui
