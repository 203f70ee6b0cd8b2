#pragma once

#include "transport/ui/Namespace.h"

namespace velora::transport::ui {

// Gives the transport the application object and the screen: background
// time, the network activity indicator and the credentials form
// (TxUserInterfaceHooks). Every program installs it at launch; until then
// the transport asks for no background time, shows no indicator and offers
// no form.
class TxUserInterface {
public:
    TxUserInterface() = delete;

    static void install();
};

}  // namespace velora::transport::ui
