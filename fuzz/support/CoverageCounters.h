#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velora::fuzz {

// The fuzzer's inline coverage counters of every module loaded in this
// process (the program and, in a shared-library build, each library), so
// that a target whose code runs in a forked child can bring the child's
// coverage home: the child hands snapshot() back with its answer, and the
// parent takes it in. Each module's counters are found through its own
// section table, which holds them in one section.
class CoverageCounters {
public:
    // Finds the counters of the modules loaded now.
    CoverageCounters();

    std::size_t size() const { return size_; }
    // Every module's counters, one after another.
    std::string snapshot() const;
    // Counters that `other` (a snapshot) reached count as reached here.
    void takeIn(std::string_view other) const;

private:
    std::vector<std::span<std::uint8_t>> regions_;
    std::size_t size_ = 0;
};

}  // namespace velora::fuzz
