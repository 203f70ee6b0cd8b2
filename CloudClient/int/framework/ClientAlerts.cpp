#include "CloudClient/int/framework/ClientAlerts.h"

#include <utility>

namespace velora::cloud {

namespace {

ClientAlerts::Show& installed() {
    static ClientAlerts::Show show;
    return show;
}

}  // namespace

void ClientAlerts::install(Show show) { installed() = std::move(show); }

void ClientAlerts::show(const std::string& title, const std::string& message, const std::string& button) {
    if (installed()) installed()(title, message, button);
}

}  // namespace velora::cloud
