#pragma once

#include <memory>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One request of the reports that `velora` prints: posted through the
// shared client, its reply awaited on the main run loop. Main thread.
class ClientReply {
public:
    // The reply's dictionary (empty when none came) and its status (-1 when
    // no reply came within the patience).
    DictRef dict = Dict::make();
    int status = -1;

    static std::shared_ptr<ClientReply> post(const DictRef& input, int type);
};

}  // namespace velora::app
