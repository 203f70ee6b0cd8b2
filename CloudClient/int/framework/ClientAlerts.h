#pragma once

#include <functional>
#include <string>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A few reply readers of the client library show an alert; the view layer
// that shows it stands above the library, so the application installs how an
// alert is shown. While none is installed nothing shows. Main thread.
class ClientAlerts {
public:
    using Show = std::function<void(const std::string& title, const std::string& message, const std::string& button)>;

    ClientAlerts() = delete;

    static void install(Show show);
    // An alert with one button.
    static void show(const std::string& title, const std::string& message, const std::string& button);
};

}  // namespace velora::cloud
