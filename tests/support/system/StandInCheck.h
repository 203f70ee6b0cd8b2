#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/system/StandIn.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Fails the test that ends with a stand-in still installed: in a shuffled
// shard the next test would find it, far from the test at fault. It then
// puts the system's own back, so that only that test fails.
class StandInCheck final : public testing::EmptyTestEventListener {
public:
    explicit StandInCheck(std::vector<StandIn> standIns) : standIns_(std::move(standIns)) {}

    void OnTestEnd(const testing::TestInfo& test) override;

    // The test program's main: runs its tests with the check listening.
    static int runAllTests(int argc, char** argv, std::vector<StandIn> standIns);

private:
    std::vector<StandIn> standIns_;
};

}  // namespace velora::testsupport
