#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "Classes/shell/StandInViewController.h"

namespace velora::app {

// The account and settings screen of the master list's "设置" row, until
// its content comes.
class SettingViewController : public StandInViewController {
public:
    static constexpr const char* kNibName = "SettingViewController";

    explicit SettingViewController(std::optional<std::string> nibName);
};

}  // namespace velora::app
