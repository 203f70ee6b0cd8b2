#pragma once

#include <string>
#include <vector>


namespace velora::platform {

// Hands a file or address to the desktop (xdg-open, xdg-email): runs a
// program found on PATH with an argument vector, never through a shell, and
// does not wait for it: it is detached (its parent is init), so it leaves no
// zombie and may outlive the caller. Whether the desktop may be used for a
// program, the callers ask through isAllowed(): never under CI (where `CI` is
// set); else as the setting VELORA_DESKTOP_OPEN says ("1" allows, any other
// value refuses); unset, where there is a desktop: a display (DISPLAY or
// WAYLAND_DISPLAY) and the program on PATH. Thread-safe.
class DesktopLauncher {
public:
    static constexpr const char* kSettingVariable = "VELORA_DESKTOP_OPEN";

    static bool isAllowed(const std::string& program);
    // True when the program started. `program` is a name looked up on PATH
    // or a path with a slash.
    static bool launch(const std::string& program, const std::vector<std::string>& arguments);

private:
    static std::string resolve(const std::string& program);
    static bool hasDisplay();
};

}  // namespace velora::platform
