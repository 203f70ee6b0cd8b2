/*
 * Runs the stored closure; an empty one makes main() do nothing.
 */
#include "platform/foundation/BlockOperation.h"

namespace velora::platform {

void BlockOperation::main() {
    if (block_) block_();
}

}  // namespace velora::platform
