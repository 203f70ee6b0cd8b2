#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// The start-up both sign-in screens run once a sign-in has completed: the
// master list's header follows the session, the session and the user
// defaults' "loginType" say signed in and online, the status bar shows and
// both transfer queues reload the user's tasks. What differs between the
// screens (remembered sign-in, uploaded photos, backup) stays with them.
// Main thread.
class SignedInSession {
public:
    SignedInSession() = delete;

    static void start();
};

}  // namespace velora::app
