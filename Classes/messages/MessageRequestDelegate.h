#pragma once

#include <optional>
#include <vector>

#include "Classes/messages/UniMessage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a message-record screen hears from its pager (MessageRequest): one
// call per run, on the main thread.
class MessageRequestDelegate {
public:
    virtual ~MessageRequestDelegate() = default;

    // The page's messages in list order (nothing after an empty or failed
    // list and after a delete), valid during the call only; the records the
    // service holds of the kind (0 without a page); the pager's run type (0
    // SMS and MMS, 1 instant messages, 2 delete); the status of the reply
    // that ended the run.
    virtual void messageResponse(const std::optional<std::vector<UniMessageRef>>& messages, int totalCount,
                                 int requestType, int status) = 0;
};

}  // namespace velora::app
