#pragma once

#include <cstdint>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// What the cloud-count engine tells its screen, on the main thread. Every
// operation is optional.
class OnLineContactsEngineDelegate {
public:
    virtual ~OnLineContactsEngineDelegate() = default;

    // The count as decimal text.
    virtual void contactCountSucess(const std::string& /*count*/) {}
    virtual void contactCountFail(std::int32_t /*code*/, const std::string& /*message*/) {}
};

}  // namespace velora::app
