/*
 * Hands the installed show function to InstalledHooks and passes the title, message and button of
 * each alert on through it unchanged.
 */
#include "CloudClient/int/framework/ClientAlerts.h"

#include <functional>
#include <utility>

#include "platform/foundation/InstalledHooks.h"

namespace velora::cloud {

void ClientAlerts::install(Show show) { InstalledHooks<Show>::install(std::move(show)); }

void ClientAlerts::show(const std::string& title, const std::string& message, const std::string& button) {
    InstalledHooks<Show>::call(std::identity{}, title, message, button);
}

}  // namespace velora::cloud
