#pragma once

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A screen that starts the share kit's Tencent sign-in and hears how it
// ended, through MicroblogSignInReceiver. Main thread.
class MicroblogSignInListener {
public:
    virtual ~MicroblogSignInListener() = default;

    // The access-token reply.
    virtual void txSuccess(const Value& reply) = 0;
    virtual void txError(const Value& error) = 0;
};

}  // namespace velora::app
