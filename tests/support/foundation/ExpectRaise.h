#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Exception.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Runs the action and checks that it raises the named Exception with the reason.
template <class Action>
void expectRaise(Action action, const char* name, const std::string& reason) {
    try {
        action();
        ADD_FAILURE() << "expected " << name;
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), name);
        EXPECT_EQ(e.reason(), reason);
    }
}

}  // namespace velora::testsupport
