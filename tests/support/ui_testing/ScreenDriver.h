#pragma once

#include <set>
#include <string>

// The view layer's driver (platform/ui/testing), for tests of the
// application's screens, whose part does not link it.
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The driver of screen tests: after each of its actions the layout check
// runs, and each thing it finds fails the test once (the same finding in
// later states is not repeated). A test marks what its screen is meant to
// clip through layoutCheck().
class ScreenDriver : public platform::ui::testing::UIDriver {
public:
    ScreenDriver();

private:
    std::set<std::string> reported_;
};

}  // namespace velora::testsupport
