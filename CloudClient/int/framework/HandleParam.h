#pragma once

#include <atomic>
#include <memory>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// One reply-handler registration. The handler is not owned: a reply for a
// handler that is gone is skipped. `removed` is set when the registration is
// withdrawn, so a fan-out that already holds it passes it over.
class HandleParam {
public:
    HandleParam(std::weak_ptr<ICloudProtocolUI> handler, int type) : handler_(std::move(handler)), type_(type) {}

    const std::weak_ptr<ICloudProtocolUI>& handler() const { return handler_; }
    int type() const { return type_; }
    bool isFor(const std::shared_ptr<ICloudProtocolUI>& handler, int type) const;

    bool removed() const { return removed_.load(); }
    void markRemoved() { removed_.store(true); }

private:
    std::weak_ptr<ICloudProtocolUI> handler_;
    int type_;
    std::atomic<bool> removed_{false};
};

}  // namespace velora::cloud
