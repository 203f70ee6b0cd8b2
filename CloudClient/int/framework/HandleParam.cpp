/*
 * Matches a reply-handler registration by type and by handler ownership, even after the handler
 * has expired.
 */
#include "CloudClient/int/framework/HandleParam.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

bool HandleParam::isFor(const std::shared_ptr<ICloudProtocolUI>& handler, int type) const {
    return type_ == type && !handler_.owner_before(handler) && !handler.owner_before(handler_);
}

}  // namespace velora::cloud
