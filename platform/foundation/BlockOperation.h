#pragma once

#include "platform/foundation/Operation.h"

// An operation whose work is one closure, run by main().
class BlockOperation : public Operation {
public:
    explicit BlockOperation(Task block) : block_(std::move(block)) {}
    void main() override;

private:
    Task block_;
};
