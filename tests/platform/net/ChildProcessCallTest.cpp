#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

#include "platform/net/ChildProcessCall.h"

using namespace velora::platform::net;

TEST(ChildProcessCallTest, HandsBackTheChildsTextEvenBeyondAPipeBuffer) {
    std::string large(1 << 20, 'x');
    auto result = ChildProcessCall::run([&] { return large; }, seconds(30));
    EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::Finished);
    EXPECT_EQ(result.output, large);
}

TEST(ChildProcessCallTest, TheChildCannotChangeTheCallersMemory) {
    int counter = 1;
    auto result = ChildProcessCall::run([&] { return std::to_string(++counter); }, seconds(30));
    EXPECT_EQ(result.output, "2");
    EXPECT_EQ(counter, 1);
}

TEST(ChildProcessCallTest, EndlessWorkIsStoppedAtTheLimit) {
    auto started = std::chrono::steady_clock::now();
    auto result = ChildProcessCall::run(
        [] {
            for (;;) pause();
            return std::string();
        },
        seconds(0.2));
    EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(ChildProcessCallTest, AChildThatDiesOrThrowsFails) {
    const std::function<std::string()> failures[] = {
        []() -> std::string {
            std::raise(SIGKILL);
            return "never";
        },
        []() -> std::string { throw std::runtime_error("work failed"); },
    };
    for (const auto& work : failures) {
        auto result = ChildProcessCall::run(work, seconds(30));
        EXPECT_EQ(result.outcome, ChildProcessCall::Outcome::Failed);
    }
}
