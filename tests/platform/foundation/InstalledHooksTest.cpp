/*
 * Installs sets of functions that are shared per hook type and calls them through static methods.
 * A call to an unset hook does nothing, or returns the fallback given to callOr.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/foundation/InstalledHooks.h"

using namespace velora::platform;

namespace {

struct CounterHooks {
    std::function<void(int)> add;
    std::function<int()> total;
};

using Counter = InstalledHooks<CounterHooks>;
using Greeting = InstalledHooks<std::function<std::string(const std::string&)>>;

}  // namespace

TEST(InstalledHooksTest, CallsReachTheInstalledFunctionsUntilANewSetLeavesThemUnset) {
    int sum = 0;
    Counter::install({.add = [&](int amount) { sum += amount; }, .total = [&] { return sum; }});
    Counter::call(&CounterHooks::add, 3);
    Counter::call(&CounterHooks::add, 4);
    EXPECT_EQ(Counter::callOr(-1, &CounterHooks::total), 7);

    // Installing replaces the whole set, which also drops the lambdas holding a reference to the
    // local sum.
    Counter::install({.add = {}, .total = {}});
    Counter::call(&CounterHooks::add, 5);
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(Counter::callOr(-1, &CounterHooks::total), -1);
}

TEST(InstalledHooksTest, HooksOfOneFunctionArePickedWhole) {
    // The set is itself the function here, so std::identity selects it where a member pointer
    // would otherwise go.
    EXPECT_EQ(Greeting::callOr(std::string("unset"), std::identity{}, "Lin"), "unset");
    Greeting::install([](const std::string& name) { return "hello " + name; });
    EXPECT_EQ(Greeting::callOr(std::string("unset"), std::identity{}, "Lin"), "hello Lin");
    Greeting::install(nullptr);
}
