#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/shell/StandInViewController.h"

namespace velora::app {

// The viewer of a finished photo transfer, until its zoomable image comes:
// it keeps the path it is given.
class BigImageViewController : public StandInViewController {
public:
    BigImageViewController();

    void getImageName(std::string path) { image_ = std::move(path); }
    const std::optional<std::string>& image() const { return image_; }

private:
    std::optional<std::string> image_;
};

}  // namespace velora::app
