#include "Classes/shell/BigImageViewController.h"

namespace velora::app {

BigImageViewController::BigImageViewController()
    : StandInViewController("图片", std::nullopt) {}

}  // namespace velora::app
