/*
 * Runs small pieces of work in a child process and checks what comes back and that the limits on
 * time and memory hold. Each call takes a function that returns text, a time limit and a memory
 * allowance, and gives an outcome together with the text. What the work changes in captured
 * variables stays in the child; only the text returns.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <stdexcept>

#include "platform/net/ChildProcessCall.h"

using namespace velora::platform::net;

namespace {

constexpr std::size_t kAllowance = 256u << 20;

}  // namespace

TEST(ChildProcessCallTest, HandsBackTheChildsTextEvenBeyondAPipeBuffer) {
    // One mebibyte is more than a Linux pipe holds by default, so the child can finish writing
    // only if the caller reads while it runs.
    std::string large(1 << 20, 'x');
    auto result = ChildProcessCall::run([&] { return large; }, seconds(30), kAllowance);
    EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::Finished);
    EXPECT_EQ(result.output, large);
}

TEST(ChildProcessCallTest, TheChildCannotChangeTheCallersMemory) {
    int counter = 1;
    auto result = ChildProcessCall::run([&] { return std::to_string(++counter); }, seconds(30), kAllowance);
    EXPECT_EQ(result.output, "2");
    EXPECT_EQ(counter, 1);
}

TEST(ChildProcessCallTest, EndlessWorkIsStoppedAtTheLimit) {
    auto started = std::chrono::steady_clock::now();
    auto result = ChildProcessCall::run(
        [] {
            // pause() sleeps until a signal comes, so the endless loop takes no processor time.
            for (;;) pause();
            return std::string();
        },
        seconds(0.2), kAllowance);
    EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::TimedOut);
    // Far above the 0.2 s limit to allow for a slow machine, yet low enough to notice a call that
    // does not stop the child.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(ChildProcessCallTest, AChildThatDiesOrThrowsFails) {
    const std::function<std::string()> failures[] = {
        []() -> std::string {
            // SIGKILL cannot be caught, so the child dies here without returning any text.
            std::raise(SIGKILL);
            return "never";
        },
        []() -> std::string { throw std::runtime_error("work failed"); },
    };
    for (const auto& work : failures) {
        auto result = ChildProcessCall::run(work, seconds(30), kAllowance);
        EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::Failed);
    }
}

// Mapped, not touched beyond what is asked: a child without its limit takes
// nothing of the machine either way.
TEST(ChildProcessCallTest, TheChildGetsItsAllowanceOfMemoryAndNoMore) {
    const struct {
        std::size_t size;
        bool touched;
        // Half the allowance, 128 MiB, must be mapped and usable; four times it, 1 GiB, must be
        // refused. A refusal is an ordinary return in the child, so both cases count as Finished
        // and only the text tells them apart.
        const char* outcome;
    } cases[] = {{kAllowance / 2, true, "mapped"}, {kAllowance * 4, false, "refused"}};
    for (const auto& c : cases) {
        auto result = ChildProcessCall::run(
            [&] {
                void* block = mmap(nullptr, c.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (block == MAP_FAILED) return std::string("refused");
                if (c.touched) std::memset(block, 1, c.size);
                return std::string("mapped");
            },
            seconds(30), kAllowance);
        EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::Finished) << c.size;
        EXPECT_EQ(result.output, c.outcome) << c.size;
    }
}
