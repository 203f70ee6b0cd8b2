#pragma once

#include "platform/foundation/Operation.h"

namespace velora::platform {

// An operation whose work is one closure, run by main().
class BlockOperation : public Operation {
public:
    explicit BlockOperation(Task block) : block_(std::move(block)) {}
    void main() override;

private:
    Task block_;
};

}  // namespace velora::platform
