#pragma once

#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Whom the share kit tells how a sign-in ended. The kit archives the object
// given to MbShareKit::setDelegate and tells the object decoded from that
// archive, so a delegate is archivable and its class is registered with
// MbShareKit::registerDelegateClass. The operations are named when the
// sign-in starts; each takes one object: the access-token reply bytes on
// success, the error on failure. Main thread.
class MbShareKitDelegate : public Archivable {
public:
    // False when it has no operation of that name.
    virtual bool performOperation(const std::string& name, const Value& object) = 0;
};

}  // namespace velora::app
