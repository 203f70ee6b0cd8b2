/*
 * Formats an index path as text, section first, although the constructor takes the row first.
 */
#include "platform/ui/tables/NSIndexPath.h"

#include "platform/foundation/Format.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::string NSIndexPath::description() const { return format("[%d, %d]", section_, row_); }

}  // namespace velora::platform::ui
