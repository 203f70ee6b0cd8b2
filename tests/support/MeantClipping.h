#pragma once

#include "platform/ui/testing/LayoutCheck.h"
#include "tests/support/Namespace.h"

namespace velora::testsupport {

// What the screens and widgets are laid out to stick out of or cut, which
// the layout check reports, marked as meant: each case said once here for
// every test that shows it.
class MeantClipping {
public:
    MeantClipping() = delete;

    // The transfer screens: the delete button of a row, (285, 3, 38, 38),
    // sticks out of the 320-point row; the backup row's table, 60 points
    // under its 45-point view at y 380, holds a 21-point header and a row,
    // and runs past the bottom of a 480-point popover; so does the list,
    // (0, 31, 320, 410) while the backup row is off, by 5 points.
    static void markTransferScreens(platform::ui::testing::LayoutCheck& check);
    // The widgets: the two-image switch cuts its 282-point images, one a
    // point above it, at its 290 x 33 points and slides its thumb out of
    // sight; the pull-to-refresh headers wait above their table's content
    // until it is pulled down.
    static void markWidgets(platform::ui::testing::LayoutCheck& check);
    // The Tencent compose widgets: the picture preview's delete button lies
    // inside its larger transparent touch area, as a finger needs.
    static void markComposeWidgets(platform::ui::testing::LayoutCheck& check);
};

}  // namespace velora::testsupport
