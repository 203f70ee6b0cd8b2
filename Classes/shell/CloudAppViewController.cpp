#include "Classes/shell/CloudAppViewController.h"

namespace velora::app {

CloudAppViewController::CloudAppViewController(std::optional<std::string> nibName)
    : StandInViewController("云应用", std::move(nibName)) {}

}  // namespace velora::app
