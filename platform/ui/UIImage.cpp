#include "platform/ui/UIImage.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

UIImage::UIImage(CGSize size, CGFloat scale, std::string name) : size_(size), scale_(scale), name_(std::move(name)) {}

}  // namespace velora::platform::ui
