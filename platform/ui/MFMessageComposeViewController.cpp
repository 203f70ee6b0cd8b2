/*
 * Passes the user's choice on to the delegate, on the main thread, and tells nobody when the
 * delegate is gone.
 */
#include "platform/ui/MFMessageComposeViewController.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void MFMessageComposeViewController::finishWithResult(MessageComposeResult result) {
    assertMainThread();
    if (auto delegate = delegate_.lock()) delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace velora::platform::ui
