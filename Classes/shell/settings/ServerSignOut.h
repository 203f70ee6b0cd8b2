#pragma once

#include <functional>

#include "Classes/session/core/ReplyRegistration.h"
#include "Classes/Namespace.h"

namespace velora::app {

class AppContextManagement;

// The settings sheet's sign-out, confirmed by the authentication server
// (1006) unless the session is offline or degraded, when it needs no
// confirmation. A refusal, or a request the client cannot post, keeps the
// session. Main thread only.
class ServerSignOut {
public:
    // `confirmed` ends the session; `refused` tells it stays.
    ServerSignOut(std::function<void()> confirmed, std::function<void()> refused);

    // Offline ("0") or degraded (guest "0"): nothing to ask the server.
    static bool needsServer(const AppContextManagement& session);
    void start();
    // The client's reply of `type`, 0 the server's yes.
    void replied(int type, int status);

private:
    std::function<void()> confirmed_;
    std::function<void()> refused_;
    ReplyRegistration replies_;
};

}  // namespace velora::app
