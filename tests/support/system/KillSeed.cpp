/*
 * Takes a test's seed and number of kills from environment variables, or else a random seed and
 * the caller's own number.
 */
#include "support/system/KillSeed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace velora::testsupport {

unsigned KillSeed::chosen(const char* variable) {
    const char* text = std::getenv(variable);
    // std::stoul throws on text that does not begin with a number, while std::atoi in kills()
    // reads it as 0.
    const unsigned seed = text ? static_cast<unsigned>(std::stoul(text)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (set " << variable << " to repeat)" << std::endl;
    ::testing::Test::RecordProperty("kill_seed", std::to_string(seed));
    return seed;
}

int KillSeed::kills(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    return text ? std::atoi(text) : fallback;
}

}  // namespace velora::testsupport
