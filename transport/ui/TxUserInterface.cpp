/*
 * Routes the transport's hooks to the shared application and the credentials form; the lambdas
 * capture nothing and look the application up when called, not at install.
 */
#include "transport/ui/TxUserInterface.h"

#include <utility>

#include "platform/ui/UIApplication.h"
#include "transport/TxUserInterfaceHooks.h"
#include "transport/ui/TxAuthenticationDialog.h"

namespace velora::transport::ui {

void TxUserInterface::install() {
    TxUserInterfaceHooks::install(
        {.beginBackgroundTask = [](std::function<void()> expiration) {
             // The caller must keep the identifier returned here, since endBackgroundTask below
             // needs it to end this same task.
             return UIApplication::sharedApplication().beginBackgroundTask(std::move(expiration));
         },
         .endBackgroundTask = [](TxUserInterfaceHooks::BackgroundTaskIdentifier identifier) {
             UIApplication::sharedApplication().endBackgroundTask(identifier);
         },
         .setNetworkActivityIndicatorVisible = [](bool visible) {
             UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(visible);
         },
         .presentAuthenticationDialog = TxAuthenticationDialog::presentAuthenticationDialogForRequest});
}

}  // namespace velora::transport::ui
