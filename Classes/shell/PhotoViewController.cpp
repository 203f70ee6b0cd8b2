#include "Classes/shell/PhotoViewController.h"

namespace velora::app {

PhotoViewController::PhotoViewController(std::optional<std::string> nibName) : UIViewController(std::move(nibName)) {}

}  // namespace velora::app
