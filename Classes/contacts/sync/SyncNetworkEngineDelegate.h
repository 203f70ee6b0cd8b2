#pragma once

#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What a contact-sync engine tells the screen that started it. Progress and
// the "isCancelled" failure arrive on the reading and writing threads, the
// success of merge and download on the writing thread, the rest on the main
// thread. Every operation is optional.
class SyncNetworkEngineDelegate {
public:
    virtual ~SyncNetworkEngineDelegate() = default;

    // The INFO text, or the JSON text of query and delete.
    virtual void synContactSucess(const std::string& /*result*/) {}
    virtual void synContactFail(std::int32_t /*code*/, const std::string& /*errorMsg*/) {}
    // 0 to 1.
    virtual void synProgress(float /*progress*/) {}
    virtual void synProgressText(const std::string& /*text*/) {}
};

}  // namespace velora::app
