/*
 * Looks pictures up by name in a catalog built for one resource folder and one list of variants.
 * imageNamed works out both from the current state, rebuilds the catalog under the mutex if either
 * has changed, and then asks it.
 */
#include "platform/ui/NamedImages.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr CGFloat kTallPhoneHeight = 1136;
}  // namespace

NamedImages& NamedImages::shared() {
    // Not destroyed before exit, so the this captured by the memory warning observer stays valid.
    static NamedImages* images = new NamedImages();
    return *images;
}

NamedImages::NamedImages() {
    NotificationCenter::defaultCenter().addObserver(this, UIApplication::kDidReceiveMemoryWarningNotification,
                                                    nullptr, [this](const Notification&) { removeAllImages(); });
}

std::vector<std::string> NamedImages::variantsForMainScreen() {
    const UIScreen& screen = UIScreen::mainScreen();
    if (screen.currentMode().size.height == kTallPhoneHeight) return {"-568h@2x", "@2x", ""};
    return ImageCatalog::variantsForScale(screen.scale());
}

UIImageRef NamedImages::imageNamed(const std::string& name) {
    std::vector<std::string> variants = variantsForMainScreen();
    std::string folder = ResourceBundle::mainBundle().resourcePath();
    if (folder.empty()) return nullptr;
    std::lock_guard lock(mutex_);
    if (!catalog_ || variants != variants_ || folder != folder_) {
        // The members are set first because the catalog is built from them.
        variants_ = std::move(variants);
        folder_ = std::move(folder);
        catalog_ = std::make_unique<ImageCatalog>(folder_, variants_);
    }
    std::optional<Image> image = catalog_->imageNamed(name);
    // Each call wraps the picture in a new UIImage, so two calls for one name give different
    // pointers.
    return image ? std::make_shared<const UIImage>(*image, name) : nullptr;
}

void NamedImages::removeAllImages() {
    std::lock_guard lock(mutex_);
    if (catalog_) catalog_->removeAllImages();
}

}  // namespace velora::platform::ui
