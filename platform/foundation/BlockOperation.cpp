#include "platform/foundation/BlockOperation.h"

void BlockOperation::main() {
    if (block_) block_();
}
