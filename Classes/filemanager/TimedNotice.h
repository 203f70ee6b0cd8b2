#pragma once

#include <functional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The short text the file manager shows when a request fails: mode 4 of the
// shared progress overlay, touches let through, hidden after one second.
// Until that overlay exists the text goes to the console; the overlay (or a
// test) installs itself with setShower. Main thread.
class TimedNotice {
public:
    using Shower = std::function<void(const std::string& text)>;
    static constexpr double kHideAfterSeconds = 1.0;

    static void show(const std::string& text);
    // Nothing restores the console.
    static void setShower(Shower shower);

private:
    static Shower& shower();
};

}  // namespace velora::app
