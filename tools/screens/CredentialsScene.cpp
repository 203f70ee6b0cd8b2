/*
 * Builds a request that is not sent, marks it as asking for NTLM and presents the authentication
 * dialog for it, then fills in the fields, takes the picture and dismisses the form.
 */
#include "tools/screens/CredentialsScene.h"

#include <chrono>

#include "platform/ui/UIResponder.h"
#include "transport/TxHTTPRequest.h"
#include "transport/ui/TxAuthenticationDialog.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

using transport::ui::TxAuthenticationDialog;

// Lets the sheet's slide and the keyboard's run out.
void settle() { ScreensLoopback::runFor(600); }

}  // namespace

bool CredentialsScene::writeForm(const Writer& write) {
    auto request = transport::TxHTTPRequest::requestWithURL(Url::parse(std::string("http://") + kHost + "/reports"));
    request->setAuthenticationScheme(HTTPAuthentication::kNTLMScheme);
    request->setAuthenticationRealm(kRealm);
    TxAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = TxAuthenticationDialog::shownDialog();
    // The scheme has to be set before presenting: the domain field belongs to NTLM, and without it
    // there is no form to picture.
    if (!dialog || !dialog->domainField()) return false;
    dialog->usernameField()->setText("alice");
    dialog->domainField()->setText("CORP");
    if (auto editing = UIResponder::currentFirstResponder()) editing->resignFirstResponder();
    settle();
    const bool written = write("credentials-form.png", window_);
    TxAuthenticationDialog::dismissShownDialog();
    // The sheet is given time to slide away, so it does not show in a later picture.
    settle();
    return written;
}

}  // namespace velora::screens
