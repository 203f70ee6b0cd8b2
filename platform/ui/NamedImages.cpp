#include "platform/ui/NamedImages.h"

#include <cstdlib>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr CGFloat kTallPhoneHeight = 1136;
}  // namespace

NamedImages& NamedImages::shared() {
    static NamedImages* images = new NamedImages();
    return *images;
}

NamedImages::NamedImages() : folder_(defaultFolder()) {
    NotificationCenter::defaultCenter().addObserver(this, UIApplication::kDidReceiveMemoryWarningNotification,
                                                    nullptr, [this](const Notification&) { removeAllImages(); });
}

std::string NamedImages::defaultFolder() {
    if (const char* folder = std::getenv(kFolderVariable)) return folder;
    return VELORA_RESOURCE_FOLDER;
}

std::vector<std::string> NamedImages::variantsForMainScreen() {
    const UIScreen& screen = UIScreen::mainScreen();
    if (screen.currentMode().size.height == kTallPhoneHeight) return {"-568h@2x", "@2x", ""};
    return ImageCatalog::variantsForScale(screen.scale());
}

std::string NamedImages::folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

void NamedImages::setFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder.empty() ? defaultFolder() : std::move(folder);
    catalog_.reset();
}

UIImageRef NamedImages::imageNamed(const std::string& name) {
    std::vector<std::string> variants = variantsForMainScreen();
    std::lock_guard lock(mutex_);
    if (!catalog_ || variants != variants_) {
        variants_ = std::move(variants);
        catalog_ = std::make_unique<ImageCatalog>(folder_, variants_);
    }
    std::optional<Image> image = catalog_->imageNamed(name);
    return image ? std::make_shared<const UIImage>(*image, name) : nullptr;
}

void NamedImages::removeAllImages() {
    std::lock_guard lock(mutex_);
    if (catalog_) catalog_->removeAllImages();
}

}  // namespace velora::platform::ui
