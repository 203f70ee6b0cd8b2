#pragma once

#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The sign-out request (1006) that the screens post for the signed-in
// session: its number, portal user id and sign-out token, null where the
// session has none. Main thread, where the session belongs.
class SignOutRequest {
public:
    static constexpr int kType = 1006;

    SignOutRequest() = delete;

    static DictRef fields(const AppContextManagement& session);
};

}  // namespace velora::app
