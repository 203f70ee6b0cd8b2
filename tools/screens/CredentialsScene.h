#pragma once

#include <functional>
#include <string>

#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The credentials form for a server that asks for NTLM
// ("credentials-form.png"): the form sheet over `window`, the application's
// first, with the user name and domain filled in; the keyboard stays up for a
// form sheet and lifts it to the top. It needs no peer: the request is never
// sent. Main thread only.
class CredentialsScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;
    static constexpr const char* kHost = "intranet.velora.test";
    static constexpr const char* kRealm = "Velora intranet";

    explicit CredentialsScene(UIWindow& window) : window_(window) {}

    // Writes the picture and takes the form away again.
    bool writeForm(const Writer& write);

private:
    UIWindow& window_;
};

}  // namespace velora::screens
