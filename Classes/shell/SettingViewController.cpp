/*
 * Supplies only a title; view, rotation and logging come from StandInViewController.
 */
#include "Classes/shell/SettingViewController.h"

namespace velora::app {

SettingViewController::SettingViewController(std::optional<std::string> nibName)
    : StandInViewController("设置", std::move(nibName)) {}

}  // namespace velora::app
